#pragma once
// A started child process: its pipes, its exit status, and the ways to end it.
//
// Every child is reaped exactly once: by try_wait, wait_for, wait or wait_ending_leftovers, or, when
// the Child is dropped before that, by the process-wide reaper thread, so a dropped child never stays a
// zombie. Once a child has been reaped its id may belong to another process, so kill does nothing then,
// and kill_tree ends only what the child left behind that came back to this program (see
// become_child_subreaper in self.hpp).
//
// The waiting and ending operations may be called from several threads at once.

#include <chrono>
#include <memory>
#include <optional>

#include "platform/process/outcome.hpp"
#include "platform/process/pipe.hpp"

namespace platform::process {

namespace detail {
struct ChildState;
}

// How a child ended: with an exit code, or by a signal.
class ExitStatus {
  public:
    static ExitStatus exited(int code) { return ExitStatus(code, 0); }
    static ExitStatus killed_by(int signal) { return ExitStatus(-1, signal); }

    std::optional<int> code() const { return signal_ == 0 ? std::optional<int>(code_) : std::nullopt; }
    std::optional<int> signal() const { return signal_ != 0 ? std::optional<int>(signal_) : std::nullopt; }
    bool success() const { return signal_ == 0 && code_ == 0; }

    bool operator==(const ExitStatus&) const = default;

  private:
    ExitStatus(int code, int signal) : code_(code), signal_(signal) {}
    int code_;
    int signal_;
};

class Child {
  public:
    Child(Child&&) noexcept;
    Child& operator=(Child&&) noexcept;
    // Closes the pipes still held; an unreaped child goes to the reaper and keeps running.
    ~Child();

    int id() const;

    // The parent's ends of the piped streams, each given out once (none when not piped or taken).
    std::optional<WritePipe> take_stdin();
    std::optional<ReadPipe> take_stdout();
    std::optional<ReadPipe> take_stderr();

    // The exit status when the child has ended, none while it runs; does not block.
    Outcome<std::optional<ExitStatus>> try_wait();
    // Waits at most `limit` for the child to end.
    Outcome<std::optional<ExitStatus>> wait_for(std::chrono::milliseconds limit);
    Outcome<ExitStatus> wait();
    // Waits for the child to end, then ends what it leaves behind (as kill_tree does) before reaping
    // it, while its ids are still its own: helpers in its process group, and those that left the group
    // but still hold one of its pipes, which would otherwise keep its output open without end.
    Outcome<ExitStatus> wait_ending_leftovers();

    // Sends SIGKILL to this one process.
    void kill();
    // Sends SIGHUP to this one process, as a terminal does to its session leader when it closes.
    void hang_up();
    // Ends the child and every process it started: its own process group and the descendants that
    // left the group (found through /proc, for example after setsid). The whole tree is stopped
    // first so that nothing can start new processes or slip away to init while it is collected,
    // then killed. Also after the child has ended or was reaped: the helpers it left that came back to
    // this program as orphans (in its process group, or holding one of its pipes) are ended with
    // their own trees. Returns without waiting; the ended orphans are reaped in the background.
    void kill_tree();
    // Asks the child's process group (the one it leads when started in a group of its own) to end, with
    // SIGTERM, so that the programs in it may clean up; kill_tree is the way to force it.
    void terminate_group();
    // Whether a member of the child's process group is still alive (zombies do not count). False once
    // the child was reaped and none of its group is left.
    bool group_running() const;

  private:
    friend class Command;
    Child(std::shared_ptr<detail::ChildState> state, std::optional<WritePipe> in, std::optional<ReadPipe> out,
          std::optional<ReadPipe> err);

    std::shared_ptr<detail::ChildState> state_;
    std::optional<WritePipe> stdin_;
    std::optional<ReadPipe> stdout_;
    std::optional<ReadPipe> stderr_;
};

}  // namespace platform::process
