// The terminal's screen model fed a program's output: arbitrary bytes, cut into pieces at points the
// input chooses, as the reader thread hands over what each read gives. Whatever the bytes, the model
// must not crash, must give a full screen whose every cell holds valid UTF-8, and must not decode
// differently for a different cut: the screen, the cursor, the scrollback and the answers to queries
// must be those of the output fed in one piece.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "fuzz_input.hpp"
#include "terminal/screen_model.hpp"

namespace {

struct Seen {
    terminal::TerminalSnapshot screen;
    std::vector<std::string> lines;
    std::string replies;
    std::string up_key;
    std::string paste;
};

Seen look_at(terminal::ScreenModel& model, std::string replies) {
    Seen seen;
    seen.screen = model.snapshot();
    seen.lines = model.scrollback_lines();
    seen.replies = std::move(replies) + model.take_replies();
    seen.up_key = model.key_bytes(terminal::TerminalKey::Up, {});
    seen.paste = model.paste_bytes("x");
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantorel_fuzz::FuzzInput input(data, size);
    const std::string_view sizes = input.take_line();
    const std::string_view output = input.rest();
    constexpr std::uint16_t rows = 14;
    constexpr std::uint16_t cols = 80;

    terminal::ScreenModel whole(rows, cols);
    whole.feed(output);
    const Seen expected = look_at(whole, "");

    terminal::ScreenModel cut(rows, cols);
    std::string replies;
    for (const std::string_view piece : vantorel_fuzz::split_by_sizes(output, sizes)) {
        cut.feed(piece);
        // Taken now and then, as the session takes them after every chunk.
        replies += cut.take_replies();
    }
    const Seen got = look_at(cut, std::move(replies));

    if (got.screen.cells.size() != std::size_t{rows} * cols) std::abort();
    for (const auto& cell : got.screen.cells) {
        if (cell.text.empty() || !vantorel_core::is_valid_utf8(cell.text)) std::abort();
    }
    if (!(got.screen.cells == expected.screen.cells) || !(got.screen.cursor == expected.screen.cursor) ||
        got.lines != expected.lines || got.replies != expected.replies || got.up_key != expected.up_key ||
        got.paste != expected.paste)
        std::abort();
    return 0;
}
