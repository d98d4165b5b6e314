# The installs that the packaging tests read, made by `cmake -P` as the
# tests' fixture: one into a prefix whose path needs quoting, one staged
# below a DESTDIR for a package's prefix. The staged install's manifest
# (install_manifest.txt) is kept beside them as staged-manifest.txt.
#   cmake -DBUILD_DIR=... -DROOT=... -DPREFIX=... -DDESTDIR=... -DSTAGED_PREFIX=... -P install_for_tests.cmake

file(REMOVE_RECURSE "${ROOT}")

function(vlk_test_install)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${status}):\n${out}")
  endif()
endfunction()

vlk_test_install("${CMAKE_COMMAND}" -E env --unset=DESTDIR
                 "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}")
vlk_test_install("${CMAKE_COMMAND}" -E env "DESTDIR=${DESTDIR}"
                 "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGED_PREFIX}")
file(COPY_FILE "${BUILD_DIR}/install_manifest.txt" "${ROOT}/staged-manifest.txt")
