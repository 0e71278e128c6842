#include "platform/files/beneath.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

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

// Only regular files are read: anything else is refused at once with a clear error, before a read.
TEST(Beneath, ReadingRefusesWhatIsNoRegularFile) {
    testing_support::TempDir temp;
    const fs::path root = fs::canonical(temp.path());
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
    fs::create_directories(root / "folder");

    // A writer that gives the pipe a line and closes it: were the pipe opened for reading, the read
    // would end and give that line. It waits for a reader, so the test releases it at the end.
    std::thread writer([&] {
        const int fd = ::open((root / "pipe").c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return;
        [[maybe_unused]] ssize_t n = ::write(fd, "line\n", 5);
        ::close(fd);
    });
    struct Case {
        const char* path;
        const char* message;
    };
    for (const Case& c : {Case{"pipe", "Not a regular file"}, Case{"folder", "Is a directory"}}) {
        SCOPED_TRACE(c.path);
        auto file = open_for_reading_beneath(root, c.path);
        if (file.ok()) {
            ADD_FAILURE() << "opened, and read: " << read_all(std::move(file.value()));
            continue;
        }
        EXPECT_NE(file.error().message.find(c.message), std::string::npos) << file.error().message;
    }
    const int release = ::open((root / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    ::close(release);
}

}  // namespace
}  // namespace platform::files
