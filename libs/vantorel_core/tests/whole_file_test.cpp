#include "vantorel_core/store/whole_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>


#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "testing/file_limits.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel_core {
namespace {

using testing_support::TempDir;
using testing_support::write_file;

struct FailureCase {
    const char* name;
    ReadFailure failure;
    const char* message;
};

// Each way a read can fail, for both readers: the failure kind and the text the callers build on.
TEST(WholeFile, FailuresAreToldApart) {
    TempDir dir;
    std::filesystem::create_directories(dir / "folder");
    std::filesystem::create_symlink("loop", dir / "loop");
    std::filesystem::create_symlink("gone", dir / "dangling");
    write_file(dir / "file", "x");
    const FailureCase cases[] = {
        {"absent", ReadFailure::Missing, "No such file or directory"},
        {"dangling", ReadFailure::Missing, "No such file or directory"},
        {"file/below", ReadFailure::Missing, "No such file or directory"},
        {"folder", ReadFailure::Directory, "Is a directory"},
        {"loop", ReadFailure::OpenFailed, "Too many levels of symbolic links"},
    };
    for (const FailureCase& c : cases) {
        for (WholeFile file : {read_file_bytes(dir / c.name), read_file_text(dir / c.name)}) {
            ASSERT_FALSE(file.ok()) << c.name;
            EXPECT_EQ(file.error->failure, c.failure) << c.name;
            EXPECT_EQ(file.error->message(), c.message) << c.name;
            EXPECT_TRUE(file.contents.empty()) << c.name;
        }
    }
}

TEST(WholeFile, AReadErrorAfterOpeningIsNotAShortFile) {
    // The kernel refuses to read this process's own memory at offset 0, after a successful open.
    const std::filesystem::path memory = "/proc/self/mem";
    if (!std::filesystem::exists(memory)) GTEST_SKIP() << "no /proc";
    WholeFile file = read_file_bytes(memory);
    ASSERT_FALSE(file.ok());
    EXPECT_EQ(file.error->failure, ReadFailure::ReadFailed);
    EXPECT_NE(file.error->os_error, 0);
}

TEST(WholeFile, ContentsComeBackWhole) {
    TempDir dir;
    // Sizes around the reader's 64 KiB buffer, so a lost or repeated chunk shows.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                             std::size_t{65537}, std::size_t{200000}}) {
        std::string content;
        for (std::size_t i = 0; i < size; ++i) content += static_cast<char>('a' + i % 26);
        write_file(dir / "data", content);
        WholeFile text = read_file_text(dir / "data");
        ASSERT_TRUE(text.ok()) << size;
        EXPECT_EQ(text.contents, content) << size;
    }
}

// Only a regular file is read, and only up to the caller's limit: a device that never ends, a FIFO that
// would wait for a writer, a socket, or a file past the limit is an error at once, whatever the reader.
TEST(WholeFile, OnlyRegularFilesWithinTheLimitAreRead) {
    TempDir dir;
    std::filesystem::create_symlink("/dev/zero", dir / "zero");
    std::filesystem::create_symlink("/dev/null", dir / "null");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_TRUE(testing_support::make_socket(dir / "socket"));
    write_file(dir / "eleven", "eleven byte");
    write_file(dir / "ten", "ten bytes!");
    struct Case {
        const char* name;
        std::optional<ReadFailure> failure;
        const char* message;
    };
    const Case cases[] = {
        {"zero", ReadFailure::NotRegular, "Not a regular file"},
        {"null", ReadFailure::NotRegular, "Not a regular file"},
        {"eleven", ReadFailure::TooLarge, "file larger than 10 bytes"},
        {"ten", std::nullopt, ""},
        {"socket", ReadFailure::OpenFailed, "No such device or address"},
        {"fifo", ReadFailure::NotRegular, "Not a regular file"},
    };
    for (const Case& c : cases) {
        for (WholeFile file : {read_file_bytes(dir / c.name, 10), read_file_text(dir / c.name, 10)}) {
            if (!c.failure) {
                EXPECT_TRUE(file.ok()) << c.name;
                continue;
            }
            ASSERT_FALSE(file.ok()) << c.name;
            EXPECT_EQ(file.error->failure, *c.failure) << c.name;
            EXPECT_EQ(file.error->message(), c.message) << c.name;
            EXPECT_TRUE(file.contents.empty()) << c.name;
        }
    }
    // The kernel's own files report no size and are read to their end all the same.
    EXPECT_TRUE(read_file_text("/proc/self/status").ok());
}

// A project's own file is read beneath the project: a link that leads out of it is refused, so a cloned
// repository cannot put another file's text in its place; a link within the project is followed.
TEST(WholeFile, ProjectFilesAreReadBeneathTheProject) {
    TempDir project;
    TempDir elsewhere;
    write_file(elsewhere / "secret", "SECRET");
    write_file(project / "notes/real.md", "inside");
    std::filesystem::create_directories(project / ".vantorel");
    std::filesystem::create_symlink(elsewhere / "secret", project / ".vantorel/absolute.md");
    std::filesystem::create_symlink("../../" + elsewhere.path().filename().string() + "/secret",
                                    project / ".vantorel/relative.md");
    std::filesystem::create_symlink("../notes/real.md", project / ".vantorel/inside.md");
    std::filesystem::create_symlink("/dev/zero", project / ".vantorel/zero.md");
    std::filesystem::create_directory_symlink(elsewhere.path(), project / "linked");
    ASSERT_EQ(::mkfifo((project / ".vantorel/fifo.md").c_str(), 0600), 0);
    struct Case {
        const char* relative;
        std::optional<ReadFailure> failure;
    };
    const Case cases[] = {
        {".vantorel/absolute.md", ReadFailure::OutsideRoot}, {".vantorel/relative.md", ReadFailure::OutsideRoot},
        {"linked/secret", ReadFailure::OutsideRoot},         {"../secret", ReadFailure::OutsideRoot},
        {".vantorel/zero.md", ReadFailure::OutsideRoot},     {".vantorel/fifo.md", ReadFailure::NotRegular},
        {".vantorel", ReadFailure::Directory},               {".vantorel/missing.md", ReadFailure::Missing},
        {".vantorel/inside.md", std::nullopt},
    };
    for (const Case& c : cases) {
        WholeFile file = read_project_file_text(project.path(), c.relative, 1024);
        if (!c.failure) {
            ASSERT_TRUE(file.ok()) << c.relative << ": " << file.error->message();
            EXPECT_EQ(file.contents, "inside");
            continue;
        }
        ASSERT_FALSE(file.ok()) << c.relative;
        EXPECT_EQ(file.error->failure, *c.failure) << c.relative << ": " << file.error->message();
        EXPECT_EQ(file.contents.find("SECRET"), std::string::npos);
    }
    write_file(project / "big.md", std::string(2048, 'a'));
    EXPECT_EQ(read_project_file_text(project.path(), "big.md", 1024).error->failure, ReadFailure::TooLarge);
}

TEST(WholeFile, OnlyTheTextReaderAsksForUtf8) {
    TempDir dir;
    const std::string bytes = std::string("PNG\0\xFF\xD8", 6);
    write_file(dir / "image", bytes);
    WholeFile raw = read_file_bytes(dir / "image");
    ASSERT_TRUE(raw.ok());
    EXPECT_EQ(raw.contents, bytes);

    WholeFile text = read_file_text(dir / "image");
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error->failure, ReadFailure::NotUtf8);
    EXPECT_EQ(text.error->message(), "stream did not contain valid UTF-8");

    write_file(dir / "korean", "메모리\n");
    EXPECT_EQ(read_file_text(dir / "korean").contents, "메모리\n");
}

}  // namespace
}  // namespace vantorel_core
