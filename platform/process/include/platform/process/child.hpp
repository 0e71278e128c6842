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
    // For a child nobody waits for (a server kept for later requests): from now on the process-wide
    // reaper collects it as soon as it ends, while this Child still holds it, so it stays no zombie. Its
    // status is kept for try_wait, and no later call signals its id. Not for a child whose end is met with
    // wait_ending_leftovers, which needs the ended child's ids to be still its own.
    void collect_when_ended();

    // Sends SIGKILL to this one process.
    void kill();
    // Sends SIGHUP to this one process, as a terminal does to its session leader when it closes.
    void hang_up();
    // Ends the child and every process it started: its own process group and the descendants that
    // left the group (found through /proc, for example after setsid). The whole tree is stopped
    // first so that nothing can start new processes or slip away to init while it is collected,
    // then killed. Also after the child has ended or was reaped: the helpers it left that came back to
    // this program as orphans (in its process group, holding one of its pipes, or started with its
    // tree mark, an environment variable every descendant inherits) are ended with their own trees.
    // Returns without waiting; the ended orphans are reaped in the background.
    void kill_tree();
    // Ends the child and everything it started, wherever it went — the same tree kill_tree ends — giving
    // each a chance to clean up: the tree is held still while every member is asked to end with SIGTERM,
    // then let go on; once all of it has gone (looked at every `poll`), or at the latest after `grace`,
    // what is left, and what it started meanwhile, is killed as kill_tree does. Returns then, without
    // reaping the child; the orphans among the members are reaped in the background.
    void end_tree(std::chrono::milliseconds grace,
                  std::chrono::milliseconds poll = std::chrono::milliseconds(20));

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
