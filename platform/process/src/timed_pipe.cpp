/*
 * Waits for a pipe to become ready under a deadline and a stop check, and writes a whole buffer
 * under the same limits. Reading and writing share one sliced poll loop; the writer tries the pipe
 * first and polls only when it is full.
 */
#include "platform/process/timed_pipe.hpp"

#include <fcntl.h>
#include <poll.h>

#include <cerrno>

#include "no_sigpipe.hpp"

namespace platform::process {

namespace {

Readiness wait_for(int fd, short events, Deadline deadline, const StopCheck& stop) {
    bool failed = false;
    const vantorel_core::WaitEnd end =
        vantorel_core::wait_in_slices({deadline, stop}, [&](std::chrono::milliseconds slice) {
            pollfd entry{fd, events, 0};
            const int ready = ::poll(&entry, 1, static_cast<int>(slice.count()));
            if (ready < 0 && errno != EINTR)
                failed = true;
            // Hang-up and error events also count as ready, since `revents` is not looked at.
            return ready > 0 || failed;
        });
    // Tested before `end`, because a failed poll also ends the wait as if ready.
    if (failed)
        return Readiness::Failed;
    switch (end) {
        case vantorel_core::WaitEnd::Ready: return Readiness::Ready;
        case vantorel_core::WaitEnd::TimedOut: return Readiness::TimedOut;
        case vantorel_core::WaitEnd::Stopped: return Readiness::Stopped;
    }
    return Readiness::Failed;
}

}  // namespace

Readiness wait_readable(const ReadPipe& pipe, Deadline deadline, const StopCheck& stop) {
    return wait_for(pipe.native_handle(), POLLIN, deadline, stop);
}

Outcome<void> write_all_before(WritePipe& pipe, std::string_view bytes, Deadline deadline, const StopCheck& stop) {
    const int fd = pipe.native_handle();
    const int flags = ::fcntl(fd, F_GETFL);
    // A blocking write could outlast the deadline; the flag stays set on return.
    if (!(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    while (!bytes.empty()) {
        auto written = detail::write_some_without_sigpipe(fd, bytes);
        if (written) {
            // If 65536 of 100000 bytes go in, 34464 remain; a later error does not report that
            // part.
            bytes.remove_prefix(*written);
            continue;
        }
        if (written.error().code != EAGAIN && written.error().code != EWOULDBLOCK)
            return written.error();
        Readiness ready = wait_for(fd, POLLOUT, deadline, stop);
        if (ready == Readiness::TimedOut)
            return system_error(ETIMEDOUT);
        if (ready == Readiness::Stopped)
            return system_error(ECANCELED);
        if (ready == Readiness::Failed)
            return system_error(errno);
    }
    return {};
}

}  // namespace platform::process
