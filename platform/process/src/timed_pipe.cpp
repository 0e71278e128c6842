#include "platform/process/timed_pipe.hpp"

#include <fcntl.h>
#include <poll.h>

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

Readiness wait_for(int fd, short events, Deadline deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        int ready = ::poll(&entry, 1, milliseconds_until(deadline));
        if (ready > 0)
            return Readiness::Ready;
        if (ready == 0)
            return Readiness::TimedOut;
        if (errno != EINTR)
            return Readiness::Failed;
    }
}

}  // namespace

Readiness wait_readable(const ReadPipe& pipe, Deadline deadline) {
    return wait_for(pipe.native_handle(), POLLIN, deadline);
}

Outcome<void> write_all_before(WritePipe& pipe, std::string_view bytes, Deadline deadline) {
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
        Readiness ready = wait_for(fd, POLLOUT, deadline);
        if (ready == Readiness::TimedOut)
            return system_error(ETIMEDOUT);
        if (ready == Readiness::Failed)
            return system_error(errno);
    }
    return {};
}

}  // namespace platform::process
