# Build conventions shared by every module: warnings, sanitizers, version
# records and test registration.

set(VLK_WARNINGS -Wall -Wextra)
# GCC 12, optimising, reports overlapping copies inside libstdc++'s string
# concatenation ("text" + std::string) that cannot happen; GCC 13 does not.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND VLK_WARNINGS -Wno-restrict)
endif()

if(VLK_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VLK_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VLK_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VLK_SANITIZE must be empty, 'address' or 'thread'")
endif()

if(VLK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VLK_FUZZ needs clang (CXX=clang++)")
  endif()
  # Every library is instrumented for coverage; only fuzz targets link the fuzzer driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings on for one target of ours.
function(vlk_warnings target)
  target_compile_options(${target} PRIVATE ${VLK_WARNINGS})
endfunction()

# Gives a library or program its version record: the four numbers of the
# project version, the copyright and the language, reachable through the
# exported C function vlk_module_version(). VERSION gives other numbers
# than the project's (test packs that must not match).
#   vlk_version_record(target NAME "Display name" [LANGUAGE 0x0409] [VERSION a.b.c.d])
function(vlk_version_record target)
  cmake_parse_arguments(V "" "NAME;LANGUAGE;VERSION" "" ${ARGN})
  if(NOT DEFINED V_LANGUAGE)
    set(V_LANGUAGE 0x0409)
  endif()
  if(V_VERSION)
    string(REPLACE "." ";" numbers "${V_VERSION}")
    list(GET numbers 0 PROJECT_VERSION_MAJOR)
    list(GET numbers 1 PROJECT_VERSION_MINOR)
    list(GET numbers 2 PROJECT_VERSION_PATCH)
    list(GET numbers 3 PROJECT_VERSION_TWEAK)
  endif()
  set(VLK_VR_NAME "${V_NAME}")
  set(VLK_VR_LANGUAGE "${V_LANGUAGE}")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_record.cpp)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version_record.cpp.in ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
  target_link_libraries(${target} PRIVATE vlk_platform_version)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE -Wl,--export-dynamic-symbol=vlk_module_version)
  endif()
endfunction()

# The window part of a server program (ui/window_part.h): the module
# lib<target>.so in lib/vlk of the installation, built with the program.
# Only its entry and version record leave it; the static libraries inside
# stay its own, so it needs nothing of the program's symbols.
#   vlk_window_part(target PROGRAM program SOURCE entry.cpp LIBS ... NAME "Display name")
function(vlk_window_part target)
  cmake_parse_arguments(W "" "PROGRAM;SOURCE;NAME" "LIBS" ${ARGN})
  add_library(${target} MODULE ${W_SOURCE})
  target_link_libraries(${target} PRIVATE ${W_LIBS})
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
  if(NOT VLK_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  vlk_warnings(${target})
  vlk_version_record(${target} NAME "${W_NAME}")
  install(TARGETS ${target} LIBRARY DESTINATION ${VLK_INSTALL_LIBDIR})
  add_dependencies(${W_PROGRAM} ${target})
endfunction()

# A module's folder of tests, taken only when the tests are built.
#   vlk_tests_subdirectory(tests)
function(vlk_tests_subdirectory dir)
  if(BUILD_TESTING)
    add_subdirectory(${dir})
  endif()
endfunction()

# One GoogleTest program registered as one CTest test with the module's label.
#   vlk_add_test(name LABEL module SOURCES a.cpp ... LIBS lib ... [TIMEOUT s])
function(vlk_add_test name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  vlk_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VLK_BUILD_BIN=${CMAKE_BINARY_DIR}/bin;VLK_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# Tests whose Qt runs threads of its own (painting, file system models,
# the thread pool): the thread sanitizer cannot see the locks inside Qt,
# which is not instrumented, so it watches only our own code there (what it
# then cannot tell apart is in tests/support/tsan.supp).
#   vlk_sanitize_only_own_code(test ...)
function(vlk_sanitize_only_own_code)
  if(BUILD_TESTING AND VLK_SANITIZE STREQUAL "thread")
    set(options "ignore_noninstrumented_modules=1:suppressions=${PROJECT_SOURCE_DIR}/tests/support/tsan.supp")
    foreach(test ${ARGN})
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "TSAN_OPTIONS=${options}")
    endforeach()
  endif()
endfunction()

# The same test program once more as <name>_<SUFFIX>, with its label and
# time bound and extra environment entries (in the directory of the test).
#   vlk_add_test_variant(name SUFFIX suffix ENV "NAME=value" ...)
function(vlk_add_test_variant name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(V "" "SUFFIX" "ENV" ${ARGN})
  get_test_property(${name} LABELS labels)
  get_test_property(${name} TIMEOUT timeout)
  get_test_property(${name} ENVIRONMENT environment)
  add_test(NAME ${name}_${V_SUFFIX} COMMAND ${name})
  set_tests_properties(${name}_${V_SUFFIX} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
    ENVIRONMENT "${environment};${V_ENV}")
endfunction()

# A libFuzzer target (only with VLK_FUZZ). CORPUS names the folder of its seed
# inputs; MAX_LEN bounds the inputs' length where longer ones add nothing
# but time; scripts/fuzz finds every target, its corpus and its options in
# fuzzers.txt.
#   vlk_add_fuzzer(name SOURCES ... LIBS ... CORPUS dir [MAX_LEN n])
if(VLK_FUZZ)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.txt "")
endif()
function(vlk_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS;MAX_LEN" "SOURCES;LIBS" ${ARGN})
  if(NOT VLK_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set(options "")
  if(F_MAX_LEN)
    set(options " -max_len=${F_MAX_LEN}")
  endif()
  file(APPEND ${CMAKE_BINARY_DIR}/fuzzers.txt "${name} ${F_CORPUS}${options}\n")
endfunction()

# A program's man page: docs/man/<target>.1, troff written by hand, with
# the project's version and the date of the last entry of debian/changelog
# filled in at configure time, installed into man1.
#   vlk_man_page(target)
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog VLK_CHANGELOG_DATE REGEX "^ -- " LIMIT_COUNT 1)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog)
string(REGEX REPLACE ".*, ([0-9]+) ([A-Za-z]+) ([0-9]+) .*" "\\2 \\3" VLK_MAN_DATE "${VLK_CHANGELOG_DATE}")
function(vlk_man_page target)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${target}.1)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${target}.1 ${page} @ONLY)
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
