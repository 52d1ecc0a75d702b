# Shared CMake helpers: one library per folder, with include/, src/, tests/
# and bench/ found by convention so that folder CMakeLists stay one call long.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)

set(ORV_TEST_PRECOMPILED_HEADERS
    <gmock/gmock.h> <fmt/format.h> <algorithm> <cmath> <filesystem> <functional> <map>
    <memory> <optional> <string> <vector>)

# The test framework and the standard headers most tests use, precompiled
# once for every test program: the headers and the flags are the same for
# all of them (a program built with other macros would be warned that the
# header is not used, -Winvalid-pch). The owner is an empty program built
# with test programs' flags. ccache caches objects built with it only with the sloppiness
# pch_defines,time_macros; -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON turns it off.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/test_pch/main.cpp CONTENT "int main() { return 0; }\n")
add_executable(orv_test_pch EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/test_pch/main.cpp)
target_link_libraries(orv_test_pch PRIVATE GTest::gmock fmt::fmt)
target_precompile_headers(orv_test_pch PRIVATE ${ORV_TEST_PRECOMPILED_HEADERS})
# Through a precompiled header, GCC 12 takes libstdc++'s own string appends
# for overflows (a known false report). Most suites also run under
# AddressSanitizer, which checks those bounds for real. -pthread, which the
# drawing libraries' flags give platform/ui's suite, goes to every suite,
# as a precompiled header serves only programs built with the same macros.
set(ORV_TEST_COMPILE_OPTIONS -Wno-array-bounds -Wno-stringop-overflow -pthread)
target_compile_options(orv_test_pch PRIVATE ${ORV_TEST_COMPILE_OPTIONS})

# Every public header of a library compiles on its own, so a header that
# leans on what its includer happened to include first is caught where it is
# written. One translation unit per header, holding only its #include and
# built without the tests' precompiled headers. Left out of "all": ctest
# builds <target>_headers through the build tree (one check at a time, as
# they share it), and a build of orv_header_checks beside "all" compiles
# every header alongside the rest, in parallel, leaving the checks to find
# them done (scripts/test). The label "headers" keeps the check out of the
# sanitizer stages, which would only repeat it.
function(orv_header_check target library label)
  set(include_dir ${CMAKE_CURRENT_SOURCE_DIR}/include)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${include_dir} ${include_dir}/*.hpp ${include_dir}/*.h)
  if(NOT headers)
    return()
  endif()
  set(units)
  foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER ${header} unit)
    set(unit ${CMAKE_CURRENT_BINARY_DIR}/header_check/${unit}.cpp)
    # Written only when its text changes, so reconfiguring rebuilds nothing.
    file(CONFIGURE OUTPUT ${unit} CONTENT "#include <${header}>\n")
    list(APPEND units ${unit})
  endforeach()
  add_library(${target}_headers OBJECT EXCLUDE_FROM_ALL ${units})
  # Batched, a header would compile after its neighbours and lean on them.
  set_target_properties(${target}_headers PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${target}_headers PRIVATE ${library})
  add_test(NAME ${label}.headers
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${target}_headers)
  set_tests_properties(${label}.headers PROPERTIES LABELS headers RESOURCE_LOCK build_tree)
  set_property(GLOBAL APPEND PROPERTY ORV_HEADER_CHECKS ${target}_headers)
endfunction()

# Files of the current folder that replace the global allocation functions
# (to count what the code under test allocates) are compiled on their own,
# as without batches: batched, the code they count would see the
# replacement's body and could be optimised around it.
function(orv_compile_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# orv_library(<folder-name>
#             [DEPS <targets...>]          public dependencies
#             [PRIVATE_DEPS <targets...>]  private dependencies
#             [TEST_DEPS <targets...>]     extra dependencies of the test program
#             [WHOLE_ARCHIVE]              keep every object: the library registers entries
#             [PURE]                       its tests also run under AddressSanitizer, UBSan and
#                                          leak checks in CI (a test that cannot: label no-sanitizers)
#             [THREADED])                  its tests also run under ThreadSanitizer in CI
#
# Target name: the folder name with '-' replaced by '_' (orv-reactive → orv_reactive).
# Label of its tests: the folder path relative to the source root (ctest -L orv-reactive).
function(orv_library name)
  cmake_parse_arguments(ARG "WHOLE_ARCHIVE;PURE;THREADED" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  string(REPLACE "-" "_" target ${name})
  string(REPLACE "/" "_" target ${target})
  file(RELATIVE_PATH label ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
  if(ARG_WHOLE_ARCHIVE)
    set(archive ${target}_archive)
  else()
    set(archive ${target})
  endif()

  if(sources)
    add_library(${archive} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${archive} INTERFACE)
    set(scope INTERFACE)
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${archive} ${scope} ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/src AND sources)
    target_include_directories(${archive} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  endif()
  target_link_libraries(${archive} ${scope} ${ARG_DEPS})
  if(ARG_PRIVATE_DEPS)
    if(sources)
      target_link_libraries(${archive} PRIVATE ${ARG_PRIVATE_DEPS})
    else()
      target_link_libraries(${archive} INTERFACE ${ARG_PRIVATE_DEPS})
    endif()
  endif()

  if(ARG_WHOLE_ARCHIVE)
    # Registrars are static objects nothing refers to; without this the
    # linker would drop them from executables.
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${archive}>")
  endif()

  # For the layering check: which folder each library target stands for.
  set_target_properties(${target} ${archive} PROPERTIES ORV_FOLDER ${label})
  set_property(GLOBAL APPEND PROPERTY ORV_LIBRARIES ${archive})

  orv_header_check(${target} ${archive} ${label})

  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    set(test_target ${target}_tests)
    add_executable(${test_target} ${tests})
    target_include_directories(${test_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/src)
      target_include_directories(${test_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    endif()
    target_link_libraries(${test_target} PRIVATE ${target} ${ARG_TEST_DEPS} orv_testing
                          GTest::gmock GTest::gmock_main)
    target_precompile_headers(${test_target} REUSE_FROM orv_test_pch)
    target_compile_options(${test_target} PRIVATE ${ORV_TEST_COMPILE_OPTIONS})
    if(ARG_PURE)
      set_property(GLOBAL APPEND PROPERTY ORV_PURE_TESTS ${test_target})
      set_property(GLOBAL APPEND PROPERTY ORV_PURE_LABELS ${label})
    endif()
    if(ARG_THREADED)
      set_property(GLOBAL APPEND PROPERTY ORV_THREADED_TESTS ${test_target})
      set_property(GLOBAL APPEND PROPERTY ORV_THREADED_LABELS ${label})
    endif()
    gtest_discover_tests(${test_target}
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      PROPERTIES LABELS ${label} ENVIRONMENT "ORV_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
      DISCOVERY_TIMEOUT 60)
  endif()

  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
  if(benches AND ORV_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
    add_executable(${target}_bench ${benches})
    target_link_libraries(${target}_bench PRIVATE ${target} benchmark::benchmark_main)
  endif()
endfunction()

# Writes <file> with one "<folder> <folder>" line for every link from a
# library of orv_library to another, for cmake/check_layers.py. Call once
# every library is defined.
function(orv_write_library_links file)
  get_property(libraries GLOBAL PROPERTY ORV_LIBRARIES)
  set(links)
  foreach(library IN LISTS libraries)
    get_target_property(folder ${library} ORV_FOLDER)
    get_target_property(public ${library} INTERFACE_LINK_LIBRARIES)
    get_target_property(private ${library} LINK_LIBRARIES)
    foreach(used IN LISTS public private)
      # $<LINK_ONLY:x> and $<LINK_LIBRARY:feature,x> name x.
      string(REGEX REPLACE "^\\$<[A-Z_]+:([A-Z_]+,)?([^>]*)>$" "\\2" used "${used}")
      if(TARGET ${used})
        get_target_property(used_folder ${used} ORV_FOLDER)
        if(used_folder)
          list(APPEND links "${folder} ${used_folder}")
        endif()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES links)
  list(JOIN links "\n" links)
  file(WRITE ${file} "${links}\n")
endfunction()

# Tests of `label` that cannot hold under the sanitizers, so these run in the
# plain suite only: those that use up every file descriptor (UBSan's type
# checks then cannot read the type information they need and report errors
# that are not there), and those that bound a program's peak memory (ASan
# keeps freed memory in quarantine). The file the labels are set in runs
# after the discovered tests are defined.
function(orv_plain_suite_only label)
  set(text "")
  foreach(test IN LISTS ARGN)
    string(APPEND text "set_tests_properties(${test} PROPERTIES LABELS \"${label};no-sanitizers\")\n")
  endforeach()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/unsanitized_tests.cmake)
  file(WRITE ${file} "${text}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
