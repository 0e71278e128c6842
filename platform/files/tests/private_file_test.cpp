#include "platform/files/private_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "testing/temp_dir.hpp"

namespace platform::files {
namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

mode_t mode_of(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReplacePrivateFile, ReplacesWholeWithAnOwnerOnlyFileAndLeavesNoTemporary) {
    TempDir dir;
    const auto target = dir / "node.key";
    write_file(target, "old content that is longer");
    ::chmod(target.c_str(), 0644);
    ASSERT_TRUE(replace_private_file(target, "new"));
    EXPECT_EQ(read_file(target), "new");
    EXPECT_EQ(mode_of(target), 0600u);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"node.key"});
}

TEST(ReplacePrivateFile, FailedRenameKeepsTheTargetAndRemovesTheTemporary) {
    TempDir dir;
    const auto target = dir / "taken";
    std::filesystem::create_directories(target / "inside");
    EXPECT_FALSE(replace_private_file(target, "bytes"));
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"taken"});
}

TEST(ReplacePrivateFile, FolderThatIsAFileFails) {
    TempDir dir;
    write_file(dir / "plain", "x");
    EXPECT_FALSE(replace_private_file(dir / "plain" / "key", "bytes"));
    EXPECT_EQ(read_file(dir / "plain"), "x");
}

TEST(CreatePrivateDirectories, NewFoldersAreOwnerOnly) {
    TempDir dir;
    ASSERT_TRUE(create_private_directories(dir / "a/b"));
    EXPECT_EQ(mode_of(dir / "a"), 0700u);
    EXPECT_EQ(mode_of(dir / "a/b"), 0700u);
}

}  // namespace
}  // namespace platform::files
