/*
 * Checks which file find_executable picks for a name, a colon-separated search path and a working
 * directory. The single test lays out a temporary folder with executable, non-executable and
 * directory candidates, then runs a table of lookups against it. Results are compared as whole
 * paths, so finding a `tool` in the wrong folder fails too.
 */
#include "platform/process/lookup.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/temp_dir.hpp"

namespace platform::process {
namespace {

namespace fs = std::filesystem;

// chmod sets the mode outright, whatever the umask, so the two kinds of file differ only in their
// execute bits.
void make_file(const fs::path& path, bool executable) {
    testing_support::write_file(path, "#!/bin/sh\n");
    ::chmod(path.c_str(), executable ? 0755 : 0644);
}

TEST(FindExecutableTest, FollowsTheSearchPathInOrder) {
    testing_support::TempDir temp;
    make_file(temp / "first/tool", true);
    make_file(temp / "second/tool", true);
    make_file(temp / "plain/tool", false);
    fs::create_directories(temp / "folder/tool");
    make_file(temp / "relative/here/tool", true);
    // A decoy directly in the working directory: if an empty entry in "::" or an empty search path
    // stood for that directory, the lookup would return this file instead of nothing.
    make_file(temp / "tool", true);
    const std::string first = (temp / "first").string();
    const std::string second = (temp / "second").string();
    const std::string plain = (temp / "plain").string();
    const std::string folder = (temp / "folder").string();

    struct Case {
        std::string name;
        std::string search_path;
        std::optional<fs::path> expected;
    };
    const std::vector<Case> cases = {
        {"tool", first + ":" + second, temp / "first/tool"},
        {"tool", second + ":" + first, temp / "second/tool"},
        {"tool", plain + ":" + second, temp / "second/tool"},    // not executable: passed over
        {"tool", folder + ":" + second, temp / "second/tool"},   // a folder of that name: passed over
        {"tool", "relative/here", temp / "relative/here/tool"},  // against the working directory
        {"tool", "::" + plain, std::nullopt},  // empty entries do not mean the working directory
        {"tool", "", std::nullopt},
        {"missing", first, std::nullopt},
        {"", first, std::nullopt},
        {"first/tool", "", temp / "first/tool"},  // a name with "/" is not searched
        {(temp / "second/tool").string(), first, temp / "second/tool"},
        {"plain/tool", first, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_executable(c.name, c.search_path, temp.path()), c.expected)
            << "name '" << c.name << "' along '" << c.search_path << "'";
    }
}

}  // namespace
}  // namespace platform::process
