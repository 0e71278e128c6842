/*
 * Runs the two rename calls on real files in a temporary folder and then reads the names back, so
 * a refused rename must leave both files as they were.
 */
#include "platform/files/no_replace.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "testing/temp_dir.hpp"

namespace platform::files {
namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

TEST(RenameNoReplace, RenamesOntoAFreeNameAndKeepsAnExistingTarget) {
    TempDir dir;
    write_file(dir / "a.txt", "a");
    write_file(dir / "b.txt", "b");
    auto refused = rename_no_replace(dir / "a.txt", dir / "b.txt");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, EEXIST);
    EXPECT_EQ(read_file(dir / "a.txt"), "a");
    EXPECT_EQ(read_file(dir / "b.txt"), "b");

    ASSERT_TRUE(rename_no_replace(dir / "a.txt", dir / "c.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a.txt"));
    EXPECT_EQ(read_file(dir / "c.txt"), "a");

    // The rename before this one moved a.txt away, so the source is now missing and the error is
    // ENOENT, number 2 on Linux.
    auto gone = rename_no_replace(dir / "a.txt", dir / "d.txt");
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().code, ENOENT);
    EXPECT_NE(gone.error().message.find("os error 2"), std::string::npos) << gone.error().message;
}

TEST(RenameEntry, ChangesOnlyTheLetterCase) {
    TempDir dir;
    write_file(dir / "Notes.md", "n");
    ASSERT_TRUE(rename_entry(dir / "Notes.md", dir / "notes.md"));
    // This holds only where names are case-sensitive; elsewhere the old spelling would still find
    // the renamed file.
    EXPECT_FALSE(std::filesystem::exists(dir / "Notes.md"));
    EXPECT_EQ(read_file(dir / "notes.md"), "n");
}

}  // namespace
}  // namespace platform::files
