#include "platform/files/beneath.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "testing/file_limits.hpp"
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

// A file the user may not write is refused by every way of writing, and keeps its bytes and mode.
TEST(Beneath, AFileTheUserMayNotWriteIsRefused) {
    testing_support::TempDir temp;
    const fs::path root = fs::canonical(temp.path());
    for (ReplaceMode mode : {ReplaceMode::AtomicWhereAllowed, ReplaceMode::InPlace}) {
        SCOPED_TRACE(mode == ReplaceMode::InPlace ? "in place" : "replaced");
        testing_support::write_file(root / "ro.txt", "kept");
        fs::permissions(root / "ro.txt", fs::perms(0444));
        EXPECT_FALSE(may_write_file(root / "ro.txt"));
        auto written = write_file_beneath(root, "ro.txt", "new", mode);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().code, EACCES) << written.error().message;
        EXPECT_EQ(testing_support::read_file(root / "ro.txt"), "kept");
        EXPECT_EQ(fs::status(root / "ro.txt").permissions(), fs::perms(0444));
        fs::remove(root / "ro.txt");
    }
    EXPECT_TRUE(may_write_file(root / "missing.txt"));
}

// An ordinary user in a folder anyone may write: a file of another owner that only its owner may write is
// refused; one that anyone may write is written, and keeps its owner.
TEST(Beneath, AnOrdinaryUserWritesOnlyWhatItsPermissionAllows) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file another owner than the user who writes it";
    testing_support::TempDir temp;
    const fs::path root = fs::canonical(temp.path()) / "shared";
    fs::create_directories(root);
    fs::permissions(temp.path(), fs::perms(0755));
    fs::permissions(root, fs::perms(0777));
    testing_support::write_file(root / "theirs.txt", "root's");
    testing_support::write_file(root / "open.txt", "anyone's");
    fs::permissions(root / "theirs.txt", fs::perms(0644));
    fs::permissions(root / "open.txt", fs::perms(0666));

    EXPECT_TRUE(testing_support::run_as_nobody([&] {
        auto refused = write_file_beneath(root, "theirs.txt", "mine");
        return !refused.ok() && refused.error().code == EACCES && !may_write_file(root / "theirs.txt");
    }));
    EXPECT_EQ(testing_support::read_file(root / "theirs.txt"), "root's");
    EXPECT_TRUE(testing_support::run_as_nobody([&] { return write_file_beneath(root, "open.txt", "mine").ok(); }));
    EXPECT_EQ(testing_support::read_file(root / "open.txt"), "mine");
    struct stat info {};
    ASSERT_EQ(::stat((root / "open.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_mode & 07777, 0666u);
}

TEST(Beneath, AReplacedFileKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file another owner";
    testing_support::TempDir temp;
    const fs::path root = fs::canonical(temp.path());
    testing_support::write_file(root / "owned.txt", "old");
    ASSERT_EQ(::chown((root / "owned.txt").c_str(), testing_support::kNobodyId, testing_support::kNobodyId), 0);
    ASSERT_TRUE(write_file_beneath(root, "owned.txt", "new").ok());
    struct stat info {};
    ASSERT_EQ(::stat((root / "owned.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, testing_support::kNobodyId);
    EXPECT_EQ(info.st_gid, testing_support::kNobodyId);
    EXPECT_EQ(testing_support::read_file(root / "owned.txt"), "new");
}

TEST(Beneath, EveryNameOfAHardLinkedFileSeesTheNewText) {
    testing_support::TempDir temp;
    const fs::path root = fs::canonical(temp.path());
    testing_support::write_file(root / "hard.txt", "old");
    fs::create_hard_link(root / "hard.txt", root / "other.txt");
    ASSERT_TRUE(write_file_beneath(root, "hard.txt", "new text").ok());
    EXPECT_EQ(testing_support::read_file(root / "other.txt"), "new text");
    EXPECT_EQ(fs::hard_link_count(root / "hard.txt"), 2u);
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);
}

// A write in place that fails partway (here at a file-size limit, as on a full disk) puts the old bytes back.
TEST(Beneath, AFailedWriteInPlaceLeavesTheFileAsItWas) {
    testing_support::TempDir temp;
    const fs::path root = fs::canonical(temp.path());
    const std::string original(3000, 'o');
    struct Case {
        const char* name;
        ReplaceMode mode;
        bool hard_linked;
    };
    for (const Case& c : {Case{"in place", ReplaceMode::InPlace, false},
                          Case{"hard link", ReplaceMode::AtomicWhereAllowed, true}}) {
        SCOPED_TRACE(c.name);
        testing_support::write_file(root / "a.txt", original);
        if (c.hard_linked) fs::create_hard_link(root / "a.txt", root / "b.txt");
        Outcome<void> written;
        {
            testing_support::FileSizeLimit limit(8192);
            written = write_file_beneath(root, "a.txt", std::string(20000, 'n'), c.mode);
        }
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().code, EFBIG) << written.error().message;
        EXPECT_EQ(testing_support::read_file(root / "a.txt"), original);
        fs::remove(root / "a.txt");
        fs::remove(root / "b.txt");
    }
}

}  // namespace
}  // namespace platform::files
