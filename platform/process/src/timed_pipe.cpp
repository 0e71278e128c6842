#include "platform/process/timed_pipe.hpp"

#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "no_sigpipe.hpp"

namespace platform::process {

namespace {

int milliseconds_until(Deadline deadline) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return 0;
    return left.count() > 1'000'000'000 ? 1'000'000'000 : static_cast<int>(left.count());
}

Readiness wait_for(int fd, short events, Deadline deadline, const StopCheck& stop) {
    // The longest slice of a wait between two looks at the stop.
    constexpr int stop_poll_ms = 100;
    for (;;) {
        if (stop && stop())
            return Readiness::Stopped;
        const int left = milliseconds_until(deadline);
        pollfd entry{fd, events, 0};
        int ready = ::poll(&entry, 1, stop ? std::min(left, stop_poll_ms) : left);
        if (ready > 0)
            return Readiness::Ready;
        // A slice shorter than what was left is followed by the next one.
        if (ready == 0 && (!stop || left <= stop_poll_ms))
            return Readiness::TimedOut;
        if (ready < 0 && errno != EINTR)
            return Readiness::Failed;
    }
}

}  // namespace

Readiness wait_readable(const ReadPipe& pipe, Deadline deadline, const StopCheck& stop) {
    return wait_for(pipe.native_handle(), POLLIN, deadline, stop);
}

Outcome<void> write_all_before(WritePipe& pipe, std::string_view bytes, Deadline deadline, const StopCheck& stop) {
    const int fd = pipe.native_handle();
    const int flags = ::fcntl(fd, F_GETFL);
    if (!(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    while (!bytes.empty()) {
        auto written = detail::write_some_without_sigpipe(fd, bytes);
        if (written) {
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
