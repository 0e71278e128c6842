#pragma once
// What the terminal's screen looks like at one moment: one cell per row and column, the cursor and the
// size. The panel draws it every frame; the search reads its texts.

#include <cstdint>
#include <string>
#include <vector>

namespace terminal {

// A cell's colour as the program set it: the terminal's default, a palette index, or 24-bit RGB.
struct TerminalColor {
    enum class Kind : std::uint8_t { Default, Indexed, Rgb };

    Kind kind = Kind::Default;
    std::uint8_t index = 0;  // Indexed: the palette entry, 0 to 255
    std::uint8_t red = 0;    // Rgb: the three channels
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    static constexpr TerminalColor default_color() { return {}; }
    static constexpr TerminalColor indexed(std::uint8_t index) { return {Kind::Indexed, index, 0, 0, 0}; }
    static constexpr TerminalColor rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return {Kind::Rgb, 0, r, g, b};
    }

    bool operator==(const TerminalColor&) const = default;
};

struct TerminalCell {
    // The character with its combining marks, as UTF-8; a single space for an empty or missing cell and
    // for the second half of a wide character. Never empty.
    std::string text = " ";
    TerminalColor fg;
    TerminalColor bg;
    bool bold = false;     // written with SGR 1 in force
    bool inverse = false;  // written with SGR 7 in force
    // The column after a double-width character, which that character covers: drawn and read as
    // nothing, so a row of Korean text reads as it was written. Where either half of a wide character
    // was written over, the other half is a plain blank cell: half a character is never shown.
    bool wide_continuation = false;

    bool operator==(const TerminalCell&) const = default;
};

struct TerminalCursor {
    std::uint16_t row = 0;
    std::uint16_t col = 0;

    bool operator==(const TerminalCursor&) const = default;
};

struct TerminalSnapshot {
    std::vector<TerminalCell> cells;  // rows × cols, row-major, the view offset applied
    TerminalCursor cursor;            // on the live screen, whatever the view offset
    std::uint16_t rows = 0;
    std::uint16_t cols = 0;

    const TerminalCell& at(std::uint16_t row, std::uint16_t col) const { return cells[row * cols + col]; }
};

// rows × cols spaces in default colours, the cursor at the top left.
TerminalSnapshot blank_snapshot(std::uint16_t rows, std::uint16_t cols);

}  // namespace terminal
