#pragma once
// Feeds bytes into a real pipe from a second thread, in the pieces given, then closes the writing end,
// so a reader of a child's output sees them arrive as from a process.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/process/pipe.hpp"

namespace vantorel_fuzz {

class PipeFeed {
public:
    explicit PipeFeed(std::vector<std::string_view> pieces) {
        ::signal(SIGPIPE, SIG_IGN);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();
        read_end_ = fds[0];
        writer_ = std::thread([fd = fds[1], pieces = std::move(pieces)] {
            for (std::string_view piece : pieces) {
                while (!piece.empty()) {
                    const ssize_t written = ::write(fd, piece.data(), piece.size());
                    if (written <= 0) {
                        ::close(fd);
                        return;  // the reader stopped reading
                    }
                    piece.remove_prefix(static_cast<std::size_t>(written));
                }
            }
            ::close(fd);
        });
    }
    ~PipeFeed() { writer_.join(); }
    PipeFeed(const PipeFeed&) = delete;
    PipeFeed& operator=(const PipeFeed&) = delete;

    // The reading end; taken once. The reader must read to the end or close it before the feed is dropped.
    platform::process::ReadPipe take_reader() {
        return platform::process::ReadPipe(platform::process::FileDescriptor(read_end_));
    }

private:
    int read_end_ = -1;
    std::thread writer_;
};

}  // namespace vantorel_fuzz
