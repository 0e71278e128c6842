/*
 * Gives access to a terminal through its master descriptor. Each reader or writer gets its own
 * duplicate, so closing one leaves the others and the master open. The duplicates still refer to
 * one open terminal and therefore share its status flags, such as non-blocking mode.
 */
#include "platform/process/pseudo_terminal.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform::process {

namespace {

// A second descriptor of the same open terminal, above the standard descriptors and close-on-exec.
Outcome<FileDescriptor> duplicate(const FileDescriptor& fd) {
    // The third argument is the lowest number allowed, so the copy is 3 or higher.
    const int copy = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (copy < 0)
        return system_error(errno);
    return FileDescriptor(copy);
}

}  // namespace

Outcome<std::size_t> TerminalReader::read_some(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd_.get(), buffer, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        // Linux reports EIO on the master once no process holds the other side open; returning 0
        // makes that look like the end of a pipe.
        if (errno == EIO)
            return std::size_t{0};
        if (errno != EINTR)
            return system_error(errno);
    }
}

Outcome<void> TerminalWriter::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return system_error(errno);
        }
        // A write may take only part of the bytes, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

Outcome<TerminalReader> PseudoTerminal::reader() const {
    auto fd = duplicate(master_);
    if (!fd)
        return fd.error();
    return TerminalReader(std::move(*fd));
}

Outcome<TerminalWriter> PseudoTerminal::writer() const {
    auto fd = duplicate(master_);
    if (!fd)
        return fd.error();
    return TerminalWriter(std::move(*fd));
}

std::optional<int> PseudoTerminal::foreground_process_group() const {
    const pid_t group = ::tcgetpgrp(master_.get());
    if (group < 0) return std::nullopt;
    return static_cast<int>(group);
}

Outcome<void> PseudoTerminal::set_size(TerminalSize size) const {
    // Zeroed first, so the pixel sizes the structure also holds are passed as 0.
    winsize window_size{};
    window_size.ws_row = size.rows;
    window_size.ws_col = size.cols;
    if (::ioctl(master_.get(), TIOCSWINSZ, &window_size) != 0)
        return system_error(errno);
    return {};
}

}  // namespace platform::process
