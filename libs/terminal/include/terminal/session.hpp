#pragma once
// One interactive shell on a pseudo-terminal with its screen model. A thread of the session's own reads
// the shell's output into the screen model under the parser lock, and a second one writes the answers
// to the program's queries (device attributes, status, cursor position, size) to its input; every
// other operation runs on the caller's (UI) thread. There is no stop operation: dropping the session hangs up the terminal, as
// closing a terminal window does, and the shell and its foreground job end.
//
// Each of the two locks (the parser lock and the writer lock) counts as broken once an exception
// escaped while it was held. With a broken writer lock write_input writes nothing; with a broken parser
// lock the reader drops what it reads, the scrolling operations change nothing, scrollback_lines gives
// nothing and screen_snapshot gives a blank screen of the session's size.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/keys.hpp"
#include "terminal/snapshot.hpp"
#include "base/result.hpp"

namespace terminal {

class TerminalSession {
  public:
    TerminalSession(TerminalSession&&) noexcept;
    TerminalSession& operator=(TerminalSession&&) noexcept;
    ~TerminalSession();

    // Writes every byte to the shell. Failures (the shell has exited) are dropped silently.
    void write_input(std::string_view bytes);
    // How many line ends (CR or LF) write_input was given so far: each may have ended a command line that
    // the shell now runs, whoever wrote it (a key, a paste, a command the program typed).
    std::uint64_t lines_sent() const;
    // How many times write_input was called so far.
    std::uint64_t writes_sent() const;

    TerminalSnapshot screen_snapshot() const;
    // Grows whenever something may have changed what screen_snapshot shows (output fed, the view scrolled);
    // a snapshot taken at the same count shows the same screen. Counts come from one sequence for every
    // session, so two sessions never report the same one, and none is 0.
    std::uint64_t screen_changes() const;
    // Every scrollback row held, oldest first, then the screen's rows; the view offset stays as it was.
    std::vector<std::string> scrollback_lines() const;
    // The same lines handed to `visit` one at a time under the screen's lock (see
    // ScreenModel::for_each_line); returns the screen's row count, 0 when the screen cannot be read.
    std::uint16_t for_each_line(const std::function<void(std::string_view line)>& visit) const;
    void set_scrollback(std::size_t rows);
    // Positive moves the view up into the scrollback; clamped to 0 and the rows held.
    void scroll_by(std::int64_t rows);
    void scroll_to_bottom();

    // Gives the screen and the pseudo-terminal a new size (0 counts as 1), so the program gets SIGWINCH
    // and redraws for it; the scrollback stays. A size equal to the current one changes nothing.
    void resize(std::uint16_t rows, std::uint16_t cols);
    std::uint16_t rows() const;
    std::uint16_t cols() const;

    // The bytes a key sends in the modes the program switched on (see terminal/keys.hpp); empty when
    // the screen cannot be read.
    std::string key_bytes(TerminalKey key, KeyModifiers modifiers) const;
    // `text` as a paste, bracketed while the program asked for bracketed paste (ScreenModel::paste_bytes);
    // unchanged when the screen cannot be read.
    std::string paste_bytes(std::string_view text) const;

    // The shell's process id (0 for a session without a process).
    int process_id() const;
    // True once the reader thread has seen the end of the output and let go of everything it held.
    bool output_ended() const;
    // Whether a command the shell started holds the terminal: its foreground is another process group
    // than the shell's own. False at the shell's prompt, and for a session without a process.
    bool command_running() const;

    // What a session holds; only spawn_session makes one.
    struct State;
    explicit TerminalSession(std::unique_ptr<State> state);

  private:
    friend struct SessionTestAccess;
    std::unique_ptr<State> state_;
};

// Starts `program` with the single argument "-l" on a new pseudo-terminal of rows × cols, in
// `working_dir` when given, with TERM=xterm-256color, and starts its reader thread. Gives the error of
// the step that failed; then nothing is left running.
vantorel_core::Result<TerminalSession> spawn_session(const std::string& program,
                                                     const std::optional<std::string>& working_dir,
                                                     std::uint16_t rows, std::uint16_t cols);

}  // namespace terminal
