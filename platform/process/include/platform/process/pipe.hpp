#pragma once
// The parent's ends of a child's standard streams, and a buffered reader for lines and exact counts.
// Pipes are close-on-exec, so they never leak into other children. Writing to a pipe whose reader has
// gone returns an error ("Broken pipe") instead of raising SIGPIPE. Each end may be moved to a thread
// of its own; one end is used by one thread at a time.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/process/outcome.hpp"

namespace platform::process {

// A source of bytes: a pipe, or in tests a text.
class ByteReader {
  public:
    virtual ~ByteReader() = default;
    // Reads at most `size` bytes into `buffer`, blocking until some are there; 0 means the end.
    virtual Outcome<std::size_t> read_some(char* buffer, std::size_t size) = 0;
};

// A sink of bytes: a pipe, or in tests a text.
class ByteWriter {
  public:
    virtual ~ByteWriter() = default;
    // Writes every byte or fails; a partial write is retried until done.
    virtual Outcome<void> write_all(std::string_view bytes) = 0;
};

// Owns one file descriptor; closes it when destroyed.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    ~FileDescriptor() { close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    int release();
    void close();

  private:
    int fd_ = -1;
};

// The reading end of a child's standard output or error.
class ReadPipe final : public ByteReader {
  public:
    explicit ReadPipe(FileDescriptor fd) : fd_(std::move(fd)) {}
    Outcome<std::size_t> read_some(char* buffer, std::size_t size) override;
    void close() { fd_.close(); }
    int native_handle() const { return fd_.get(); }

  private:
    FileDescriptor fd_;
};

// The writing end of a child's standard input. Closing it gives the child the end of its input.
class WritePipe final : public ByteWriter {
  public:
    explicit WritePipe(FileDescriptor fd) : fd_(std::move(fd)) {}
    Outcome<void> write_all(std::string_view bytes) override;
    void close() { fd_.close(); }
    int native_handle() const { return fd_.get(); }

  private:
    FileDescriptor fd_;
};

// Everything a reader gave until its end, and the error that stopped it early, if any; the bytes read
// before an error are kept.
struct Drained {
    std::string bytes;
    std::optional<SystemError> error;
};
Drained read_to_end(ByteReader& reader);

// Reads through one buffer (8192 bytes unless told otherwise): lines of any length, or exact counts.
class BufferedReader {
  public:
    static constexpr std::size_t default_buffer_size = 8192;

    explicit BufferedReader(std::unique_ptr<ByteReader> source,
                            std::size_t buffer_size = default_buffer_size);

    // Appends the bytes up to and including the next line feed, or up to the end, to `line`; gives the
    // number of bytes appended, 0 at the end of the stream.
    Outcome<std::size_t> read_line(std::string& line);
    // The same for a source that may send lines of any length: a line that would grow `line` past
    // `limit` bytes is dropped (nothing of it stays in `line`) and skipped up to its line feed, so
    // memory stays near the limit however long the line is.
    struct BoundedLine {
        std::size_t length = 0;  // bytes read for the line, 0 at the end of the stream
        bool too_long = false;   // the line was dropped
    };
    Outcome<BoundedLine> read_line_within(std::string& line, std::size_t limit);
    // Appends exactly `count` bytes to `out`; an end before that is an error ("unexpected end of stream").
    Outcome<void> read_exact(std::size_t count, std::string& out);

  private:
    Outcome<std::size_t> fill();

    std::unique_ptr<ByteReader> source_;
    std::string buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace platform::process
