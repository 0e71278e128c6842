#pragma once
// The inside of a terminal session: what it holds, how it is put together from a started shell (or,
// in tests, from fake streams), and the step the reader thread runs for each chunk of output.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "breakable_lock.hpp"
#include "platform/process/child.hpp"
#include "platform/process/pipe.hpp"
#include "platform/process/pseudo_terminal.hpp"
#include "terminal/screen_model.hpp"
#include "terminal/session.hpp"

namespace terminal {

namespace detail {
using SharedScreen = BreakableLock<ScreenModel>;
using SharedWriter = BreakableLock<std::unique_ptr<platform::process::ByteWriter>>;

// The answers to the program's queries, on their way from the reader thread to the program's input.
// The reader only queues them, so it never waits for a program that does not read its input; the
// session's reply thread writes them, in order, through the writer lock.
class ReplyQueue {
  public:
    // At most this many bytes wait; a program that asks without reading loses the newer answers.
    static constexpr std::size_t limit = 64 * 1024;

    void push(std::string_view bytes);
    // No more answers come; take() gives what is left, then nothing.
    void close();
    // Waits for answers and takes all of them; empty once closed and drained.
    std::string take();

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::string pending_;
    bool closed_ = false;
};
}  // namespace detail

struct TerminalSession::State {
    State(std::uint16_t row_count, std::uint16_t col_count, std::shared_ptr<detail::SharedScreen> screen,
          std::shared_ptr<detail::SharedWriter> input,
          std::optional<platform::process::PseudoTerminal> master_side,
          std::shared_ptr<platform::process::Child> shell, std::shared_ptr<std::atomic<bool>> reader_done);
    // Hangs up: the shell gets SIGHUP. The reader holds a descriptor of the master of its own, so
    // closing the session's descriptors alone would not end anything.
    ~State();

    // The size last given; only the owner's (UI) thread changes or reads it.
    std::uint16_t rows;
    std::uint16_t cols;
    std::shared_ptr<detail::SharedScreen> parser;  // shared with the reader thread
    std::shared_ptr<detail::SharedWriter> writer;  // shared with the reply thread
    // Kept for the session's life: it tells whose the terminal's foreground is, and a resize gives it the
    // new size.
    std::optional<platform::process::PseudoTerminal> master;
    std::shared_ptr<platform::process::Child> child;  // the reader holds only a weak reference
    std::shared_ptr<std::atomic<bool>> output_ended;
    // Calls of write_input and the line ends they gave; only the owner's (UI) thread writes and reads them.
    std::uint64_t writes_sent = 0;
    std::uint64_t lines_sent = 0;
};

namespace detail {

// Runs `body` on a new detached thread; throws std::system_error when no thread can be started.
using ThreadStarter = std::function<void(std::function<void()> body)>;
void start_detached_thread(std::function<void()> body);

struct SessionParts {
    std::uint16_t rows = 0;
    std::uint16_t cols = 0;
    std::unique_ptr<platform::process::ByteReader> reader;
    std::unique_ptr<platform::process::ByteWriter> writer;
    std::optional<platform::process::PseudoTerminal> master;
    std::optional<platform::process::Child> child;
};

// Creates the screen model and starts the reader thread over `parts`. When the thread cannot be
// started the child is ended and reaped and the error is given.
vantorel_core::Result<TerminalSession> start_session(SessionParts parts,
                                                     const ThreadStarter& start_thread = start_detached_thread);

vantorel_core::Result<TerminalSession> spawn_session_with(const std::string& program,
                                                          const std::optional<std::string>& working_dir,
                                                          std::uint16_t rows, std::uint16_t cols,
                                                          const ThreadStarter& start_thread);

// The reader thread's step for one chunk: feeds it to the screen model under the parser lock, or drops
// it when the lock is broken, and gives the answers to the queries the chunk held. A failure of the
// model breaks the lock and is passed on.
std::string feed_chunk(SharedScreen& screen, std::string_view chunk);

}  // namespace detail

// Test seam: breaks a lock the way a failing holder would, and looks behind a broken one.
struct SessionTestAccess {
    enum class Lock { Parser, Writer };
    static void fail_while_holding(TerminalSession& session, Lock lock);
    static bool broken(const TerminalSession& session, Lock lock);
    static detail::SharedScreen& screen(TerminalSession& session) { return *session.state_->parser; }
};

}  // namespace terminal
