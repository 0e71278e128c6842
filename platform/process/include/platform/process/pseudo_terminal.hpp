#pragma once

#include <optional>
// The master side of a pseudo-terminal that a child was started on (Command::spawn_on_terminal), and
// the reader and writer taken from it. Each of the three holds its own close-on-exec descriptor, so
// closing one leaves the others working and no later child inherits any of them.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/process/outcome.hpp"
#include "platform/process/pipe.hpp"

namespace platform::process {

// A terminal's size in character cells.
struct TerminalSize {
    std::uint16_t rows = 0;
    std::uint16_t cols = 0;
};

// The program's output, read from the master side. Once the last holder of the slave side has closed
// it (the shell and everything it started are gone) the kernel answers EIO: that is the end of the
// output, a read of 0 bytes, not an error.
class TerminalReader final : public ByteReader {
  public:
    explicit TerminalReader(FileDescriptor fd) : fd_(std::move(fd)) {}
    Outcome<std::size_t> read_some(char* buffer, std::size_t size) override;

  private:
    FileDescriptor fd_;
};

// The program's input, written to the master side. Every byte is written; after the program's side has
// closed, a write fails with EIO.
class TerminalWriter final : public ByteWriter {
  public:
    explicit TerminalWriter(FileDescriptor fd) : fd_(std::move(fd)) {}
    Outcome<void> write_all(std::string_view bytes) override;

  private:
    FileDescriptor fd_;
};

class PseudoTerminal {
  public:
    explicit PseudoTerminal(FileDescriptor master) : master_(std::move(master)) {}

    // A reader and a writer, each on a descriptor of its own.
    Outcome<TerminalReader> reader() const;
    Outcome<TerminalWriter> writer() const;
    // Gives the terminal a new size in character cells; the kernel tells the foreground job (SIGWINCH)
    // when it differs from the one before.
    Outcome<void> set_size(TerminalSize size) const;

    int native_handle() const { return master_.get(); }
    // The process group the terminal's foreground belongs to; none when it cannot be read.
    std::optional<int> foreground_process_group() const;

  private:
    FileDescriptor master_;
};

}  // namespace platform::process
