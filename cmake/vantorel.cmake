# vantorel_test_paths(<target> [FIXTURES <dir>] [RUNS_EXECUTABLE])
# Gives a test or benchmark program VANTOREL_TEST_FIXTURES, VANTOREL_SOURCE_DIR, VANTOREL_BINARY_DIR,
# VANTOREL_EXECUTABLE and VANTOREL_PYTHON3, and the tests' own git configuration (cmake/test_git.cmake). The paths live in one generated source file per program, not in compile definitions, so
# every other object file is the same wherever the tree is cloned and comes from the compile cache.
function(vantorel_test_paths target)
  cmake_parse_arguments(ARG "RUNS_EXECUTABLE" "FIXTURES" "" ${ARGN})
  set(executable "")
  if(ARG_RUNS_EXECUTABLE)
    set(executable "$<TARGET_FILE:vantorel>")
    add_dependencies(${target} vantorel)
  endif()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths.cpp)
  file(GENERATE OUTPUT ${file} CONTENT "namespace vantorel_test_paths {
extern const char* const fixtures = \"${ARG_FIXTURES}\";
extern const char* const source_dir = \"${CMAKE_SOURCE_DIR}\";
extern const char* const binary_dir = \"${CMAKE_BINARY_DIR}\";
extern const char* const executable = \"${executable}\";
extern const char* const python3 = \"${PYTHON3_PROGRAM}\";
}
")
  target_sources(${target} PRIVATE ${file} ${VANTOREL_TEST_OWN_GIT_SOURCE})
  target_compile_options(${target} PRIVATE -include ${CMAKE_SOURCE_DIR}/cmake/test_paths.hpp)
endfunction()

# The environment of every test ctest runs: VANTOREL_TEST=1 and the tests' own font configuration
# (FONTCONFIG_FILE, cmake/test_fonts.cmake), so what a machine has installed besides cannot change what a test
# draws. Each property holds one value: gtest_discover_tests would split a list of them.
set(VANTOREL_TEST_PROPERTIES
    ENVIRONMENT "VANTOREL_TEST=1"
    ENVIRONMENT_MODIFICATION "FONTCONFIG_FILE=set:${VANTOREL_TEST_FONTS_CONF}")

# vantorel_test_environment(<test>...): gives tests registered with add_test that environment.
function(vantorel_test_environment)
  set_tests_properties(${ARGN} PROPERTIES ${VANTOREL_TEST_PROPERTIES})
endfunction()

# vantorel_discover_tests(<target>): registers every GoogleTest test of <target> with that environment, except
# the child programs: a test suite whose name ends in "Child" (RelayNodeChild) is a program that other tests
# of the same executable start (with --gtest_filter) and runs nothing on its own, so ctest does not list it.
function(vantorel_discover_tests target)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "-*Child.*"
                       PROPERTIES ${VANTOREL_TEST_PROPERTIES})
endfunction()

# Helpers that give every component the same shape:
#   <dir>/include/<...>   public headers
#   <dir>/src/**/*.cpp    the implementation (in area folders where the library has them)
#   <dir>/tests/*.cpp     one GoogleTest executable, <name>_tests, registered with ctest
#   <dir>/tests/fixtures  files the tests read (path in VANTOREL_TEST_FIXTURES)

# vantorel_library(<name> [TESTS_RUN_EXECUTABLE] [DEPS <public deps>...] [PRIVATE_DEPS <deps>...]
#                  [TEST_DEPS <deps>...])
# TESTS_RUN_EXECUTABLE: the tests start the real program (its path is VANTOREL_EXECUTABLE), so it is built first.
function(vantorel_library name)
  cmake_parse_arguments(ARG "TESTS_RUN_EXECUTABLE" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                       PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()

  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(test_sources)
    add_executable(${name}_tests ${test_sources})
    target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
                                                     ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main Threads::Threads)
    if(ARG_TESTS_RUN_EXECUTABLE)
      vantorel_test_paths(${name}_tests FIXTURES ${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures RUNS_EXECUTABLE)
    else()
      vantorel_test_paths(${name}_tests FIXTURES ${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures)
    endif()
    vantorel_discover_tests(${name}_tests)
  endif()
endfunction()

# vantorel_benchmark(<name> [RUNS_EXECUTABLE] SOURCES <files>... DEPS <libs>...)
# RUNS_EXECUTABLE: the benchmark starts the real program (VANTOREL_EXECUTABLE), so it is built first.
function(vantorel_benchmark name)
  cmake_parse_arguments(ARG "RUNS_EXECUTABLE" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
  if(ARG_RUNS_EXECUTABLE)
    vantorel_test_paths(${name} RUNS_EXECUTABLE)
  else()
    vantorel_test_paths(${name})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(benchmarks ${name})
endfunction()

# vantorel_fuzz_target(<name> DEPS <libraries>...)
# Builds fuzz/<name>/<name>.cpp, which defines LLVMFuzzerTestOneInput. With VANTOREL_FUZZ (clang) it becomes
# the libFuzzer program <name>_fuzzer; otherwise it links the shared replay driver as <name>_replay and ctest
# replays every input in fuzz/corpus/<name>/. The private src/ folders of the libraries are on its include
# path, so a target reaches the internal readers it feeds.
function(vantorel_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  if(VANTOREL_FUZZ)
    set(program ${name}_fuzzer)
    add_executable(${program} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
    target_link_options(${program} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${program})
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  else()
    set(program ${name}_replay)
    add_executable(${program} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
    target_link_libraries(${program} PRIVATE vantorel_fuzz_replay)
    target_sources(${program} PRIVATE ${VANTOREL_TEST_OWN_GIT_SOURCE})
    add_test(NAME fuzz_replay.${name} COMMAND ${program} ${corpus})
    vantorel_test_environment(fuzz_replay.${name})
  endif()
  target_link_libraries(${program} PRIVATE ${ARG_DEPS} Threads::Threads)
  target_include_directories(${program} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
  foreach(dep IN LISTS ARG_DEPS)
    target_include_directories(${program} PRIVATE $<TARGET_PROPERTY:${dep},SOURCE_DIR>/src)
  endforeach()
endfunction()
