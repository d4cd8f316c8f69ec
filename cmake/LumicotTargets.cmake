# Helpers that give every target of ours the same flags.

# Warnings as errors keep our own code clean where we build it (./lumicot and CI switch them on);
# a user's build with another compiler version must not stop on a warning that version adds.
# Dependencies come in as system includes, so their warnings never count.
option(LUMICOT_WERROR "treat compiler warnings in our own code as errors" OFF)

function(lumicot_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  # RapidJSON 1.1's iterator comparisons predate C++20's reversed operators: clang flags every
  # `it != value.MemberEnd()` in our code although the operator it picks is the intended one.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Wno-ambiguous-reversed-operator)
  endif()
  if(LUMICOT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# lumicot_library(name SOURCES ... [LIBS ...])
function(lumicot_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  lumicot_warnings(${name})
endfunction()

# lumicot_folder_sources(var): every .cpp below the current folder, except those of a sub-folder
# that builds its own (has a CMakeLists.txt), so each part joins the folder's library by adding
# its files.
function(lumicot_folder_sources var)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE _own_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(_list ${_own_lists})
    get_filename_component(_dir ${_list} DIRECTORY)
    list(FILTER _sources EXCLUDE REGEX "^${_dir}/")
  endforeach()
  set(${var} ${_sources} PARENT_SCOPE)
endfunction()

# lumicot_test(name SOURCES ... [LIBS ...]): one GoogleTest binary, every test registered with CTest.
function(lumicot_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    LUMICOT_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    LUMICOT_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    LUMICOT_BINARY_DIR="${CMAKE_BINARY_DIR}")
  lumicot_warnings(${name})
  # The test build optimises the code under test at -O2. The tests' own code, through GoogleTest's
  # templates the larger part of the build, compiles unoptimised: from a quarter to three times
  # faster to build than at -O1, checking the same (the work a test calls runs in the libraries).
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0>)
  # The discovered tests' ENVIRONMENT property cannot hold two variables (discovery splits the
  # list), so every test and the discovery itself run through env with the headless drivers.
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
    env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# lumicot_bench(name SOURCES ... [LIBS ...])
function(lumicot_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  lumicot_warnings(${name})
endfunction()

# Adds every immediate sub-folder that has a CMakeLists.txt, in name order, so that a new
# module joins the build by creating its own CMakeLists.txt and nothing else.
macro(lumicot_add_subdirectories)
  file(GLOB _lumicot_children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _lumicot_children)
  foreach(_child ${_lumicot_children})
    if(IS_DIRECTORY ${_child} AND EXISTS ${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()

# lumicot_fixed_seed_fuzz(test target COMMAND...): with clang at hand, every test run fuzzes
# TARGET from a fixed seed for a fixed number of runs (COMMAND, a scripts/fuzz-* line). Every
# target is built once, sanitized, by the FuzzBuild test in <build>-fuzz (tests/CMakeLists.txt),
# and each run waits for it.
function(lumicot_fixed_seed_fuzz test target)
  find_program(LUMICOT_CLANGXX clang++)
  if(NOT LUMICOT_CLANGXX OR LUMICOT_FUZZ)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY LUMICOT_FUZZ_TARGETS ${target})
  add_test(NAME ${test} COMMAND ${ARGN} --no-build)
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "LUMICOT_FUZZ_BUILD_DIR=${CMAKE_BINARY_DIR}-fuzz"
                       TIMEOUT 900 FIXTURES_REQUIRED FuzzBuild)
endfunction()
