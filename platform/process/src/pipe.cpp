/*
 * Moves bytes through owned descriptors and reports failures as Outcome values. Writes go through
 * one helper that keeps SIGPIPE from reaching the program, and write_all repeats it until nothing
 * is left. On the reading side, a result of zero bytes means end of stream, and BufferedReader
 * relies on that while it serves lines and exact counts from one shared buffer. The unread bytes
 * of that buffer lie between begin_ and end_, and it is refilled only once the two meet.
 */
#include "platform/process/pipe.hpp"

#include <errno.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "no_sigpipe.hpp"

namespace platform::process {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    // Without this test a self-move would close the descriptor and then keep -1.
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

int FileDescriptor::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void FileDescriptor::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

Outcome<std::size_t> ReadPipe::read_some(char* buffer, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(fd_.get(), buffer, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        // Only an interrupted read is repeated; EAGAIN from a non-blocking pipe goes back to the
        // caller as an error.
        if (errno != EINTR)
            return system_error(errno);
    }
}

namespace detail {

Outcome<std::size_t> write_some_without_sigpipe(int fd, std::string_view bytes) {
    // SIGPIPE for a pipe write goes to the writing thread: block it here, and take back the one this
    // write raised, so the program's signal dispositions (and those its children inherit) stay as they are.
    // A write that was waiting for room when the reader went away returns the part that went in and still
    // raises the signal, so it is taken back whatever the write returned.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE that was pending before the write belongs to someone else and must stay pending,
    // so it is noted here and the cleanup below is skipped for it.
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;

    ssize_t n;
    do {
        n = ::write(fd, bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    // The signal calls below can overwrite errno, so the write's own code is kept first.
    const int write_error = errno;

    if (!was_pending) {
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) == 1) {
            // A zero timeout makes this a poll: it takes the pending signal and cannot sleep.
            const timespec no_wait{0, 0};
            while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
            }
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (n < 0)
        return system_error(write_error);
    return static_cast<std::size_t>(n);
}

}  // namespace detail

// On failure the part already written is not reported, so the caller cannot resume from where it
// stopped.
Outcome<void> WritePipe::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        auto written = detail::write_some_without_sigpipe(fd_.get(), bytes);
        if (!written)
            return written.error();
        bytes.remove_prefix(*written);
    }
    return {};
}

Drained read_to_end(ByteReader& reader) {
    Drained drained;
    char chunk[65536];
    for (;;) {
        auto n = reader.read_some(chunk, sizeof chunk);
        if (!n) {
            // Bytes read before the failure stay in the result beside the error.
            drained.error = n.error();
            return drained;
        }
        if (*n == 0)
            return drained;
        drained.bytes.append(chunk, *n);
    }
}

// A buffer of size zero would make each read return 0, which looks like end of stream, so at least
// one byte is used.
BufferedReader::BufferedReader(std::unique_ptr<ByteReader> source, std::size_t buffer_size)
    : source_(std::move(source)), buffer_(buffer_size == 0 ? 1 : buffer_size, '\0') {}

Outcome<std::size_t> BufferedReader::fill() {
    // Both marks are reset before the read, so a failed read leaves an empty buffer instead of
    // stale bytes.
    begin_ = 0;
    end_ = 0;
    auto n = source_->read_some(buffer_.data(), buffer_.size());
    if (n)
        end_ = *n;
    return n;
}

Outcome<std::size_t> BufferedReader::read_line(std::string& line) {
    auto read = read_line_within(line, std::string::npos);
    if (!read)
        return read.error();
    return read->length;
}

// Appends to what line already holds, and the limit counts only the new bytes, line feed included.
// A last line without a line feed is returned when the stream ends.
Outcome<BufferedReader::BoundedLine> BufferedReader::read_line_within(std::string& line, std::size_t limit) {
    const std::size_t kept = line.size();
    BoundedLine read;
    for (;;) {
        if (begin_ == end_) {
            auto n = fill();
            if (!n)
                return n.error();
            if (*n == 0)
                return read;
        }
        const char* start = buffer_.data() + begin_;
        const std::size_t available = end_ - begin_;
        const void* line_feed = std::memchr(start, '\n', available);
        const std::size_t take =
            line_feed != nullptr ? static_cast<const char*>(line_feed) - start + 1 : available;
        // With limit 5, "ab" already in line and pieces of 4 and 3 bytes, the first piece fits;
        // the second makes 7, so line is cut back to "ab". The loop still consumes up to the line
        // feed, so the next call starts on a fresh line.
        if (!read.too_long && line.size() - kept + take > limit) {
            read.too_long = true;
            line.resize(kept);
            line.shrink_to_fit();
        }
        if (!read.too_long)
            line.append(start, take);
        begin_ += take;
        read.length += take;
        if (line_feed != nullptr)
            return read;
    }
}

Outcome<void> BufferedReader::read_exact(std::size_t count, std::string& out) {
    while (count > 0) {
        if (begin_ == end_) {
            auto n = fill();
            if (!n)
                return n.error();
            // The bytes gathered before an early end remain in out.
            if (*n == 0)
                return SystemError{0, "unexpected end of stream"};
        }
        const std::size_t take = std::min(count, end_ - begin_);
        out.append(buffer_.data() + begin_, take);
        begin_ += take;
        count -= take;
    }
    return {};
}

}  // namespace platform::process
