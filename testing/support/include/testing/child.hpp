#pragma once
// Runs a program to its end for a test: its standard input fed from a text, its two output streams captured.

#include <string>
#include <vector>

namespace testing_support {

struct ChildResult {
    int exit_status = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// argv[0] is the program's path. The child inherits the environment of the test process.
ChildResult run_child(const std::vector<std::string>& argv, const std::string& input = {});

}  // namespace testing_support
