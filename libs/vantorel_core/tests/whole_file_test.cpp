#include "vantorel_core/store/whole_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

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

TEST(WholeFile, AStreamWithoutASizeIsReadToItsEnd) {
    TempDir dir;
    const std::filesystem::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string content;
    for (std::size_t i = 0; i < 200000; ++i) content += static_cast<char>('a' + i % 26);
    std::thread writer([&] { write_file(fifo, content); });
    WholeFile file = read_file_bytes(fifo);
    writer.join();
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file.contents, content);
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
