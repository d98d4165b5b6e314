# The installs that the packaging tests read, made by `cmake -P` as the
# tests' fixture: one into a prefix whose path needs quoting, one staged
# below a DESTDIR for a package's prefix. The staged install's manifest
# (install_manifest.txt) is kept beside them as staged-manifest.txt; the
# folders of the build tree that the installs made (none are to be) go into
# ROOT/build-tree-folders.txt.
#   cmake -DBUILD_DIR=... -DROOT=... -DPREFIX=... -DDESTDIR=... -DSTAGED_PREFIX=... -P install_for_tests.cmake

file(REMOVE_RECURSE "${ROOT}")

function(vlk_test_install)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${status}):\n${out}")
  endif()
endfunction()

function(vlk_build_tree_folders out)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${BUILD_DIR}/*")
  set(folders)
  foreach(entry IN LISTS entries)
    string(FIND "${entry}" "${ROOT}" in_root)
    string(FIND "${entry}" "${BUILD_DIR}/Testing" in_testing)
    # The package test builds in a folder of its own meanwhile.
    string(FIND "${entry}" "${BUILD_DIR}/packaging/package" in_package)
    if(IS_DIRECTORY "${entry}" AND NOT in_root EQUAL 0 AND NOT in_testing EQUAL 0 AND NOT in_package EQUAL 0)
      list(APPEND folders "${entry}")
    endif()
  endforeach()
  set(${out} "${folders}" PARENT_SCOPE)
endfunction()

vlk_build_tree_folders(before)
vlk_test_install("${CMAKE_COMMAND}" -E env --unset=DESTDIR
                 "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}")
vlk_test_install("${CMAKE_COMMAND}" -E env "DESTDIR=${DESTDIR}"
                 "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGED_PREFIX}")
file(COPY_FILE "${BUILD_DIR}/install_manifest.txt" "${ROOT}/staged-manifest.txt")
vlk_build_tree_folders(after)
list(REMOVE_ITEM after ${before})
list(JOIN after "\n" made)
file(WRITE "${ROOT}/build-tree-folders.txt" "${made}")
