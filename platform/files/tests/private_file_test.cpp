/*
 * Writes private files and folders into temporary folders, then checks content, permission bits
 * and leftover names on disk. Each test first sets up what stands at the target, such as a wider
 * mode, a link or a folder, because the calls must either take its place completely or fail and
 * leave it alone. The fresh-folder test runs a table of such starting states through one shared
 * body. Expected modes are exact, so they also assume a umask that takes no owner bits away.
 */
#include "platform/files/private_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <unistd.h>

#include <functional>

#include "testing/temp_dir.hpp"

namespace platform::files {
namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// The mask drops the file type and keeps the set-ID and sticky bits. A failed stat is recorded as
// a test failure and gives 0, since info starts zeroed.
mode_t mode_of(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Sorted because directory iteration has no fixed order; a stray temporary file shows up as an
// extra name.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReplacePrivateFile, ReplacesWholeWithAnOwnerOnlyFileAndLeavesNoTemporary) {
    TempDir dir;
    const auto target = dir / "node.key";
    // 26 bytes against the 3 of the new text, so an overwrite without truncation would leave a
    // visible tail.
    write_file(target, "old content that is longer");
    ::chmod(target.c_str(), 0644);
    ASSERT_TRUE(replace_private_file(target, "new"));
    EXPECT_EQ(read_file(target), "new");
    // The target had 0644 before the call, so 0600 shows that the old mode is not carried over.
    EXPECT_EQ(mode_of(target), 0600u);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"node.key"});
}

TEST(ReplacePrivateFile, FailedRenameKeepsTheTargetAndRemovesTheTemporary) {
    TempDir dir;
    const auto target = dir / "taken";
    // A file cannot be renamed onto a directory, so this makes the last step fail after the new
    // bytes may already be in a temporary file.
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

namespace fs = std::filesystem;

// Unlike mode_of, this uses lstat, so a link left at the path is not mistaken for the file or
// folder it points to.
mode_t permission_bits(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(PrivateFile, FreshFolderIsNewEmptyAndPrivate) {
    // What stands at the folder's name before the call, and whether the call may take its place.
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder, const fs::path& outside)> plant;
        bool created;
    } cases[] = {
        {"nothing there", [](const fs::path&, const fs::path&) {}, true},
        {"an earlier folder of ours with content",
         [](const fs::path& folder, const fs::path&) {
             testing_support::write_file(folder / "old" / "setup.bin", "stale");
             ::chmod(folder.c_str(), 0755);
         },
         true},
        {"a link to a folder",
         [](const fs::path& folder, const fs::path& outside) { fs::create_directory_symlink(outside, folder); },
         false},
        {"a dangling link",
         [](const fs::path& folder, const fs::path& outside) { fs::create_symlink(outside / "none", folder); },
         false},
        {"a file", [](const fs::path& folder, const fs::path&) { testing_support::write_file(folder, "x"); }, false},
        {"another user's folder",
         [](const fs::path& folder, const fs::path&) {
             fs::create_directory(folder);
             testing_support::write_file(folder / "planted", "theirs");
             // A group of -1 leaves the group unchanged. Giving a folder to another user needs
             // privilege, so the loop skips this case unless it runs as root.
             ASSERT_EQ(::chown(folder.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (::geteuid() != 0 && std::string(c.name) == "another user's folder") continue;  // needs chown
        testing_support::TempDir temp;
        const fs::path outside = temp / "outside";
        // Stands where the planted links lead; emptying a folder through a link would delete it.
        testing_support::write_file(outside / "keep", "keep");
        const fs::path folder = temp / "shared" / "staging";
        // Only the parent is made, so each case alone decides what is at the folder's own name.
        fs::create_directories(folder.parent_path());
        c.plant(folder, outside);

        auto made = create_fresh_private_directory(folder);
        EXPECT_EQ(made.ok(), c.created);
        EXPECT_EQ(testing_support::read_file(outside / "keep"), "keep");
        if (c.created) {
            // symlink_status does not follow links, so a link to a directory fails here.
            EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
            EXPECT_TRUE(fs::is_empty(folder));
            EXPECT_EQ(permission_bits(folder), 0700u);
        } else {
            // After a refusal there must be no empty real folder: a link or a file is no
            // directory, and the other user's folder still holds its planted file.
            EXPECT_FALSE(fs::is_directory(fs::symlink_status(folder)) && fs::is_empty(folder));
        }
    }
}

TEST(PrivateFile, FreshFolderCreatesMissingParents) {
    testing_support::TempDir temp;
    const fs::path folder = temp / "a" / "b" / "staging";
    ASSERT_TRUE(create_fresh_private_directory(folder).ok());
    // Created parents get the owner-only mode too, not just the last folder.
    EXPECT_EQ(permission_bits(temp / "a"), 0700u);
    EXPECT_EQ(permission_bits(folder), 0700u);
}

TEST(PrivateFile, WritesReplaceLinksAndCarryTheAskedMode) {
    testing_support::TempDir temp;
    testing_support::write_file(temp / "target", "untouched");
    // Writing through this link would change target; the checks below expect the link itself to
    // give way to a regular file.
    fs::create_symlink(temp / "target", temp / "script");
    ASSERT_TRUE(write_private_file(temp / "script", "#!/bin/sh\n", PrivateFileMode::ReadWriteExecute).ok());
    EXPECT_FALSE(fs::is_symlink(temp / "script"));
    EXPECT_EQ(testing_support::read_file(temp / "script"), "#!/bin/sh\n");
    EXPECT_EQ(permission_bits(temp / "script"), 0700u);
    EXPECT_EQ(testing_support::read_file(temp / "target"), "untouched");

    ASSERT_TRUE(write_private_file(temp / "archive", "bytes").ok());
    EXPECT_EQ(permission_bits(temp / "archive"), 0600u);
}

}  // namespace
}  // namespace platform::files
