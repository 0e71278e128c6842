#include "platform/process/run.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>

#include <vector>

#include "no_sigpipe.hpp"

namespace platform::process {

namespace {

using Clock = std::chrono::steady_clock;

void set_non_blocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads what the pipe holds now, stopping once `into` holds `cap` bytes or more; false once it has
// reached its end or failed.
bool drain_available(ReadPipe& pipe, std::string& into, std::size_t cap) {
    char chunk[65536];
    while (into.size() < cap) {
        auto n = pipe.read_some(chunk, sizeof chunk);
        if (!n)
            return n.error().code == EAGAIN;
        if (*n == 0)
            return false;
        into.append(chunk, *n);
    }
    return true;
}

// Reads what the pipe holds now, keeping bytes only while `into` holds fewer than `keep`; false once it
// has reached its end or failed. A child that writes without pause is read a bounded amount at a time,
// so the stop and the time limit are still looked at.
bool drain_keeping(ReadPipe& pipe, std::string& into, std::size_t keep) {
    char chunk[65536];
    for (int round = 0; round < 16; ++round) {
        auto n = pipe.read_some(chunk, sizeof chunk);
        if (!n)
            return n.error().code == EAGAIN;
        if (*n == 0)
            return false;
        if (into.size() < keep)
            into.append(chunk, std::min(*n, keep - into.size()));
    }
    return true;
}

int poll_timeout(std::optional<Clock::time_point> deadline) {
    if (!deadline)
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

}  // namespace

Outcome<CapturedOutput> run_and_capture(Command command, const RunBounds& options, std::string_view input_text) {
    if (!input_text.empty())
        command.standard_input(Stdio::Pipe);
    command.standard_output(Stdio::Pipe).standard_error(Stdio::Pipe);
    auto child = command.spawn();
    if (!child)
        return child.error();

    std::optional<WritePipe> input = child->take_stdin();
    std::optional<ReadPipe> output = child->take_stdout();
    std::optional<ReadPipe> errors = child->take_stderr();
    if (!input_text.empty() && input)
        set_non_blocking(input->native_handle());
    if (input_text.empty())
        input.reset();
    set_non_blocking(output->native_handle());
    set_non_blocking(errors->native_handle());

    CapturedOutput captured;
    std::optional<Clock::time_point> deadline;
    if (options.time_limit)
        deadline = Clock::now() + *options.time_limit;
    // After a kill, a descendant that escaped the tree could hold the pipes open for ever.
    constexpr std::chrono::seconds after_kill_grace(2);
    // The longest wait between two looks at the stop.
    constexpr std::chrono::milliseconds stop_poll(100);
    std::string_view unwritten = input_text;
    const auto stop_asked = [&] { return options.stop && options.stop(); };
    const auto ended_early = [&] { return captured.timed_out || captured.stopped || captured.output_limit_reached; };
    // Ends the child's tree for a stop, or for the time limit.
    const auto end_early = [&](bool stopped) {
        child->kill_tree();
        (stopped ? captured.stopped : captured.timed_out) = true;
    };

    while (input || output || errors) {
        const bool past_deadline = deadline && Clock::now() >= *deadline;
        if (ended_early() && past_deadline)
            break;
        if (!ended_early() && (past_deadline || stop_asked())) {
            end_early(!past_deadline);
            input.reset();
            deadline = Clock::now() + after_kill_grace;
        }
        std::vector<pollfd> watched;
        if (input)
            watched.push_back({input->native_handle(), POLLOUT, 0});
        if (output)
            watched.push_back({output->native_handle(), POLLIN, 0});
        if (errors)
            watched.push_back({errors->native_handle(), POLLIN, 0});
        int timeout = poll_timeout(deadline);
        if (options.stop && !ended_early() && (timeout < 0 || timeout > stop_poll.count()))
            timeout = static_cast<int>(stop_poll.count());
        if (::poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR) {
            return system_error(errno);
        }
        for (const pollfd& entry : watched) {
            if (entry.revents == 0)
                continue;
            if (input && entry.fd == input->native_handle()) {
                auto written = detail::write_some_without_sigpipe(entry.fd, unwritten);
                // A child that exits without reading its input (EPIPE) simply ends the feeding.
                if (!written && written.error().code != EAGAIN) {
                    input.reset();
                    continue;
                }
                if (written)
                    unwritten.remove_prefix(*written);
                if (unwritten.empty())
                    input.reset();
            } else if (output && entry.fd == output->native_handle()) {
                if (!drain_available(*output, captured.standard_output, options.output_limit + 1))
                    output.reset();
                if (captured.standard_output.size() > options.output_limit && !ended_early()) {
                    // The rest is not wanted: the child ends, and nothing more of its output is read.
                    child->kill_tree();
                    captured.output_limit_reached = true;
                    output.reset();
                    input.reset();
                    deadline = Clock::now() + after_kill_grace;
                }
            } else if (errors && entry.fd == errors->native_handle()) {
                // Error output is read on, so the child never blocks on it, but kept only up to the bound.
                if (!drain_keeping(*errors, captured.standard_error, options.output_limit))
                    errors.reset();
            }
        }
    }

    // The streams are closed; the child may still run, within its time limit and until a stop.
    while (!ended_early() && (deadline || options.stop)) {
        auto slice = deadline ? std::max(*deadline - Clock::now(), Clock::duration::zero()) : Clock::duration(stop_poll);
        if (options.stop)
            slice = std::min<Clock::duration>(slice, stop_poll);
        auto ended = child->wait_for(std::chrono::ceil<std::chrono::milliseconds>(slice));
        if (!ended)
            return ended.error();
        if (ended->has_value()) {
            captured.status = **ended;
            return captured;
        }
        if (stop_asked())
            end_early(true);
        else if (deadline && Clock::now() >= *deadline)
            end_early(false);
    }
    auto status = child->wait();
    if (!status)
        return status.error();
    captured.status = *status;
    return captured;
}

}  // namespace platform::process
