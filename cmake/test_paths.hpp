// Paths of the source tree, the build tree, a test program's fixtures, the program under test and the Python
// interpreter that runs the fixture scripts. Included into
// every test and benchmark source; the values are in a generated file per program (vantorel_test_paths).
#pragma once

namespace vantorel_test_paths {
extern const char* const fixtures;
extern const char* const source_dir;
extern const char* const binary_dir;
extern const char* const executable;
extern const char* const python3;
}  // namespace vantorel_test_paths

#define VANTOREL_TEST_FIXTURES (::vantorel_test_paths::fixtures)
#define VANTOREL_SOURCE_DIR (::vantorel_test_paths::source_dir)
#define VANTOREL_BINARY_DIR (::vantorel_test_paths::binary_dir)
#define VANTOREL_EXECUTABLE (::vantorel_test_paths::executable)
#define VANTOREL_PYTHON3 (::vantorel_test_paths::python3)
