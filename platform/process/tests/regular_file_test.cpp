#include "platform/process/regular_file.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "testing/file_limits.hpp"
#include "testing/temp_dir.hpp"

namespace platform::process {
namespace {

namespace fs = std::filesystem;

// What is at the path decides: a regular file (there or created) is opened, blocking as a plain open leaves
// it; a named pipe, with or without a reader, a socket and a folder are refused at once, and nothing reaches
// the pipe's reader.
TEST(OpenRegularFile, OnlyARegularFileIsOpenedAndNothingElseIsWaitedOn) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        int error;  // 0: opened
    };
    const Case cases[] = {
        {"regular file", [](const fs::path& path) { testing_support::write_file(path, "old\n"); }, 0},
        {"missing, created", [](const fs::path&) {}, 0},
        {"named pipe nobody reads", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, ENXIO},
        {"named pipe with a reader", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, ENXIO},
        {"socket", [](const fs::path& path) { ASSERT_TRUE(testing_support::make_socket(path)); }, ENXIO},
        {"folder", [](const fs::path& path) { fs::create_directory(path); }, EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        const fs::path path = dir / "own.log";
        c.make(path);
        int reader = -1;
        if (std::string(c.name) == "named pipe with a reader") {
            reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(reader, 0);
        }

        errno = 0;
        const int fd = open_regular_file(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
        const int error = errno;

        if (c.error == 0) {
            ASSERT_GE(fd, 0) << std::strerror(error);
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            ASSERT_EQ(::write(fd, "new\n", 4), 4);
            ::close(fd);
            EXPECT_TRUE(testing_support::read_file(path).ends_with("new\n"));
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(error, c.error) << std::strerror(error);
        }
        if (reader >= 0) {
            char buffer[16];
            EXPECT_LE(::read(reader, buffer, sizeof buffer), 0) << "bytes reached the pipe's reader";
            ::close(reader);
        }
    }
}

}  // namespace
}  // namespace platform::process
