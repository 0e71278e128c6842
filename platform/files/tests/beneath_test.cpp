#include "platform/files/beneath.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <iostream>
#include <optional>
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
    ASSERT_TRUE(testing_support::make_socket(root / "socket"));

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
    for (const Case& c : {Case{"pipe", "Not a regular file"}, Case{"socket", "Not a regular file"},
                          Case{"folder", "Is a directory"}}) {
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

// The inode flags of a file, or none where the file system keeps none.
std::optional<int> inode_flags(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    int flags = 0;
    const bool read = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return read ? std::optional<int>(flags) : std::nullopt;
}

bool set_inode_flags(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool set = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return set;
}

// A refused write names the system's own reason: an immutable file is "operation not permitted", not a
// permission the user lacks.
TEST(Beneath, AnImmutableFileIsRefusedWithItsOwnReason) {
    testing_support::TempDir temp;
    const fs::path root = fs::canonical(temp.path());
    testing_support::write_file(root / "locked.txt", "kept");
    const std::optional<int> flags = inode_flags(root / "locked.txt");
    if (!flags || !set_inode_flags(root / "locked.txt", *flags | FS_IMMUTABLE_FL))
        GTEST_SKIP() << "this file system or user cannot make a file immutable";
    for (ReplaceMode mode : {ReplaceMode::AtomicWhereAllowed, ReplaceMode::InPlace}) {
        auto written = write_file_beneath(root, "locked.txt", "new", mode);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().code, EPERM) << written.error().message;
    }
    EXPECT_TRUE(set_inode_flags(root / "locked.txt", *flags));
    EXPECT_EQ(testing_support::read_file(root / "locked.txt"), "kept");
}

// A replaced file keeps the inode flags chattr gave it (no dump, no access time, synchronous).
TEST(Beneath, AReplacedFileKeepsItsInodeFlags) {
    testing_support::TempDir temp;
    const fs::path root = fs::canonical(temp.path());
    testing_support::write_file(root / "flagged.txt", "old");
    const std::optional<int> before = inode_flags(root / "flagged.txt");
    const int carried = FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL;
    if (!before || !set_inode_flags(root / "flagged.txt", *before | carried))
        GTEST_SKIP() << "this file system keeps no inode flags";
    ASSERT_TRUE(write_file_beneath(root, "flagged.txt", "new").ok());
    EXPECT_EQ(testing_support::read_file(root / "flagged.txt"), "new");
    const std::optional<int> after = inode_flags(root / "flagged.txt");
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(*after & carried, carried);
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

// Every way of writing a file, given the root and the path below it.
using Write = std::function<Outcome<void>(const fs::path& root, const fs::path& relative)>;

std::vector<std::pair<const char*, Write>> every_writer() {
    return {
        {"replace", [](const fs::path& root, const fs::path& relative) { return write_file_beneath(root, relative, "x"); }},
        {"in place",
         [](const fs::path& root, const fs::path& relative) {
             return write_file_beneath(root, relative, "x", ReplaceMode::InPlace);
         }},
        {"own file replaced",
         [](const fs::path& root, const fs::path& relative) {
             return write_file_beneath(root, relative, "x", ReplaceMode::AtomicWhereAllowed, Links::NotFollowed);
         }},
        {"create", [](const fs::path& root, const fs::path& relative) { return create_file_beneath(root, relative, "x"); }},
        {"append",
         [](const fs::path& root, const fs::path& relative) {
             return append_to_file_beneath(root, relative, [](std::string_view) -> Outcome<std::string> { return std::string("x"); });
         }},
    };
}

// A named pipe or a socket where a file is written: every writer refuses it at once with the reader's error
// and writes nothing into it. A writer that waited on the pipe is released by opening its other end, and fails
// the test instead of hanging it.
TEST(Beneath, WritersNeverWaitOnASpecialFile) {
    struct Kind {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Kind kinds[] = {
        {"named pipe", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"socket", [](const fs::path& path) { ASSERT_TRUE(testing_support::make_socket(path)); }},
    };
    for (const auto& [writer_name, write] : every_writer()) {
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(writer_name) + ", " + kind.name);
            testing_support::TempDir temp;
            const fs::path root = fs::canonical(temp.path());
            kind.make(root / "special");
            auto outcome = std::async(std::launch::async, [&] { return write(root, "special"); });
            if (outcome.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
                ADD_FAILURE() << "the writer waits on the " << kind.name;
                char buffer[16];
                const int reader = ::open((root / "special").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                outcome.wait();
                if (reader >= 0) {
                    [[maybe_unused]] ssize_t drained = ::read(reader, buffer, sizeof buffer);
                    ::close(reader);
                }
                continue;
            }
            const Outcome<void> written = outcome.get();
            ASSERT_FALSE(written.ok());
            EXPECT_EQ(written.error().message, not_a_regular_file().message);
            struct stat info {};
            ASSERT_EQ(::lstat((root / "special").c_str(), &info), 0);
            EXPECT_FALSE(S_ISREG(info.st_mode)) << "the special file was replaced";
            EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1) << "a file was left";
        }
    }
}

// The program's own files are reached through no link at all, even one that stays inside the root; what a
// user or a tool names may go through a link inside the root, never out of it.
TEST(Beneath, OwnFilesAreReachedThroughNoLink) {
    testing_support::TempDir temp;
    const fs::path root = fs::canonical(temp.path()) / "root";
    fs::create_directories(root / "real");
    testing_support::write_file(root / "real" / "file.txt", "inside");
    fs::create_directory_symlink("real", root / "folder-link");
    fs::create_symlink("real/file.txt", root / "file-link");

    auto own = open_for_reading_beneath(root, "folder-link/file.txt", Links::NotFollowed);
    ASSERT_FALSE(own.ok());
    EXPECT_TRUE(is_link_error(own.error())) << own.error().message;
    EXPECT_TRUE(open_for_reading_beneath(root, "folder-link/file.txt").ok());
    EXPECT_TRUE(is_link_error(create_folder_beneath(root, "folder-link").error()));
    EXPECT_TRUE(create_folder_beneath(root, "real").ok());
    for (const auto& [writer_name, write] : every_writer()) {
        SCOPED_TRACE(writer_name);
        for (const char* path : {"folder-link/new.txt", "file-link"}) {
            if (std::string(writer_name) == "replace" || std::string(writer_name) == "in place") {
                if (std::string(path) == "file-link") {
                    EXPECT_TRUE(is_link_error(write(root, path).error())) << path;
                }
                continue;
            }
            auto written = write(root, path);
            ASSERT_FALSE(written.ok()) << path;
            EXPECT_TRUE(is_link_error(written.error())) << path << ": " << written.error().message;
        }
    }
    EXPECT_EQ(testing_support::read_file(root / "real" / "file.txt"), "inside");
    EXPECT_FALSE(fs::exists(root / "real" / "new.txt"));
}

// Creating leaves whatever is at the name alone and says what it is; nothing is made where a dangling link
// points.
TEST(Beneath, CreatingNeverTouchesWhatIsThere) {
    testing_support::TempDir temp;
    const fs::path root = fs::canonical(temp.path()) / "root";
    fs::create_directories(root / "folder");
    testing_support::write_file(root / "file.txt", "mine");
    fs::create_symlink(root.parent_path() / "missing.txt", root / "dangling");
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
    struct Case {
        const char* path;
        int code;
    };
    for (const Case& c : {Case{"file.txt", EEXIST}, Case{"dangling", ELOOP}, Case{"folder", EISDIR}, Case{"pipe", 0}}) {
        auto created = create_file_beneath(root, c.path, "template");
        ASSERT_FALSE(created.ok()) << c.path;
        EXPECT_EQ(created.error().code, c.code) << c.path << ": " << created.error().message;
    }
    EXPECT_EQ(testing_support::read_file(root / "file.txt"), "mine");
    EXPECT_FALSE(fs::exists(root.parent_path() / "missing.txt"));
    ASSERT_TRUE(create_file_beneath(root, "new.txt", "template").ok());
    EXPECT_EQ(testing_support::read_file(root / "new.txt"), "template");
    EXPECT_EQ(create_file_beneath(root, "no-such-folder/a.txt", "").error().code, ENOENT);
}

// An append adds what the caller decides from the file's bytes: a missing file is created, and removed again
// when nothing is added or the caller refuses; a write that fails partway cuts the file back.
TEST(Beneath, AnAppendAddsOnlyWhatTheCallerGives) {
    testing_support::TempDir temp;
    const fs::path root = fs::canonical(temp.path());
    std::string seen;
    const auto add = [&](std::string text) {
        return [&seen, text](std::string_view current) -> Outcome<std::string> {
            seen = current;
            return text;
        };
    };
    ASSERT_TRUE(append_to_file_beneath(root, "notes.txt", add("one\n")).ok());
    EXPECT_EQ(seen, "");
    ASSERT_TRUE(append_to_file_beneath(root, "notes.txt", add("two\n")).ok());
    EXPECT_EQ(seen, "one\n");
    EXPECT_EQ(testing_support::read_file(root / "notes.txt"), "one\ntwo\n");

    ASSERT_TRUE(append_to_file_beneath(root, "empty.txt", add("")).ok());
    EXPECT_FALSE(fs::exists(root / "empty.txt"));
    const auto refuse = [](std::string_view) -> Outcome<std::string> { return SystemError{0, "not text"}; };
    EXPECT_EQ(append_to_file_beneath(root, "refused.txt", refuse).error().message, "not text");
    EXPECT_FALSE(fs::exists(root / "refused.txt"));

    testing_support::write_file(root / "big.txt", std::string(3000, 'o'));
    Outcome<void> written;
    {
        testing_support::FileSizeLimit limit(8192);
        written = append_to_file_beneath(root, "big.txt", add(std::string(20000, 'n')));
    }
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().code, EFBIG);
    EXPECT_EQ(testing_support::read_file(root / "big.txt"), std::string(3000, 'o'));
}

// A replaced file keeps what its owner set beyond its bytes: its access list, its extended attributes and its
// exact mode, set-ID bits included; a new file in a folder whose default access list gives it one of its own
// gets exactly the old file's instead.
TEST(Beneath, AReplacedFileKeepsItsAccessListAttributesAndMode) {
    struct Case {
        const char* name;
        std::function<std::string(const fs::path& file)> prepare;
    };
    const Case cases[] = {
        {"access list", [](const fs::path& file) { return testing_support::give_access_list(file, "u:65534:rw"); }},
        {"user attribute", [](const fs::path& file) { return testing_support::give_attribute(file, "user.tag", "blue"); }},
        {"folder's default access list",
         [](const fs::path& file) { return testing_support::give_access_list(file.parent_path(), "d:u:65534:rwx"); }},
        {"set-user-ID and set-group-ID",
         [](const fs::path& file) {
             fs::permissions(file, fs::perms(06755));
             return std::string();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir temp;
        const fs::path root = fs::canonical(temp.path());
        const fs::path file = root / "kept.txt";
        testing_support::write_file(file, "old");
        if (const std::string skipped = c.prepare(file); !skipped.empty()) {
            std::cout << "[ SKIPPED  ] " << c.name << ": " << skipped << "\n";
            continue;
        }
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        const auto attributes = testing_support::extended_attributes(file);

        ASSERT_TRUE(write_file_beneath(root, "kept.txt", "new").ok());

        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(testing_support::read_file(file), "new");
        EXPECT_NE(after.st_ino, before.st_ino) << "rewritten in place, though all of it could be given to a new file";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(testing_support::extended_attributes(file), attributes);
    }
}

}  // namespace
}  // namespace platform::files
