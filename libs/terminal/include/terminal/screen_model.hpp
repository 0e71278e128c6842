#pragma once
// The VT100 screen model of one terminal: it decodes a program's output (its decoding state carries
// from one chunk to the next), keeps the main and the alternate screen, the main screen's scrollback of
// at most 10,000 rows (oldest dropped), and the view offset the user scrolled to. Not synchronised: the
// session keeps it behind its parser lock.
//
// The view offset counts rows above the live screen (0 is the live screen) and never exceeds the
// scrollback rows the active screen holds. At offset n, visible row r is scrollback row held − n + r
// while r < n, else live row r − n. The main screen keeps its offset while a full-screen program uses
// the alternate screen, which holds no scrollback and so is always at offset 0.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/keys.hpp"
#include "terminal/snapshot.hpp"

namespace terminal {

class ScreenModel {
  public:
    static constexpr std::size_t scrollback_limit = 10000;

    ScreenModel(std::uint16_t rows, std::uint16_t cols);
    ~ScreenModel();
    ScreenModel(const ScreenModel&) = delete;
    ScreenModel& operator=(const ScreenModel&) = delete;

    // Consumes output bytes, of any length and cut anywhere. Fails (throws) only when a row could not be
    // stored; the model may then be half-updated and should not be used again.
    void feed(std::string_view bytes);
    // The answers to the program's queries found in the output fed so far (device attributes, status,
    // cursor position, size), in order, for the program's input; taken out once. At most
    // `reply_limit` bytes wait: a program that asks without reading its answers loses the newer ones.
    std::string take_replies();
    static constexpr std::size_t reply_limit = 64 * 1024;

    // The bytes a key sends in the modes the program has switched on.
    std::string key_bytes(TerminalKey key, KeyModifiers modifiers);
    // `text` as a paste: between the bracketed-paste markers while the program asked for them (a marker
    // inside the text is taken out, so a paste cannot end itself early), else unchanged.
    std::string paste_bytes(std::string_view text);

    TerminalSnapshot snapshot() const;
    // The visible row's text: the cells' texts joined (wide-character halves skipped), trailing white
    // space removed.
    std::string row_text(std::uint16_t row) const;
    // Every scrollback row the active screen holds, oldest first, then the live screen's rows.
    std::vector<std::string> scrollback_lines() const;
    // The same lines, in the same order, handed to `visit` one at a time; a view is valid only during its
    // call. Stored rows are handed over in place, so a search over the whole history copies almost
    // nothing. Returns the number of live screen rows (the last lines handed over).
    std::uint16_t for_each_line(const std::function<void(std::string_view line)>& visit) const;

    // A new size (at least one row and one column each; 0 counts as 1): both screens keep what fits
    // (rows that no longer fit above the main screen's cursor go to the scrollback), the scrollback
    // keeps its rows and a stored row wider than the screen is shown cut at its width.
    void resize(std::uint16_t rows, std::uint16_t cols);

    void set_scrollback(std::size_t rows);
    // Positive moves the view up into the scrollback.
    void scroll_by(std::int64_t rows);
    void scroll_to_bottom();

    std::size_t view_offset() const;
    // Scrollback rows the active screen holds: 0 while the alternate screen is active.
    std::size_t scrollback_rows() const;
    bool alternate_screen() const;
    std::uint16_t rows() const;
    std::uint16_t cols() const;

  private:
    friend struct ScreenModelTesting;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace terminal
