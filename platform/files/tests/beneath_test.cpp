#include "platform/files/beneath.hpp"

#include <gtest/gtest.h>

#include "testing/temp_dir.hpp"

namespace platform::files {
namespace {

namespace fs = std::filesystem;

std::string read_all(ReadFile file) { return platform::process::read_to_end(file).bytes; }

TEST(Beneath, ReadsAndWritesBelowTheRoot) {
    testing_support::TempDir temp;
    const fs::path root = fs::canonical(temp.path());
    fs::create_directories(root / "sub");
    ASSERT_TRUE(write_file_beneath(root, "sub/a.txt", "one").ok());
    auto file = open_for_reading_beneath(root, "sub/a.txt");
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(read_all(std::move(file.value())), "one");
    ASSERT_TRUE(write_file_beneath(root, "sub/a.txt", "two", ReplaceMode::InPlace).ok());
    EXPECT_EQ(testing_support::read_file(root / "sub/a.txt"), "two");
}

TEST(Beneath, LinksAndParentStepsOutOfTheRootAreRefused) {
    testing_support::TempDir temp;
    const fs::path root = fs::canonical(temp.path()) / "root";
    fs::create_directories(root);
    testing_support::write_file(root.parent_path() / "outside.txt", "secret");
    fs::create_symlink(root.parent_path() / "outside.txt", root / "link");
    fs::create_symlink(root.parent_path(), root / "up");

    auto through_link = open_for_reading_beneath(root, "link");
    ASSERT_FALSE(through_link.ok());
    EXPECT_TRUE(is_escape_error(through_link.error())) << through_link.error().message;
    EXPECT_FALSE(open_for_reading_beneath(root, "../outside.txt").ok());
    EXPECT_FALSE(write_file_beneath(root, "up/outside.txt", "x").ok());
    // A link where the file should be is never written through.
    EXPECT_FALSE(write_file_beneath(root, "link", "x").ok());
    EXPECT_EQ(testing_support::read_file(root.parent_path() / "outside.txt"), "secret");
}

}  // namespace
}  // namespace platform::files
