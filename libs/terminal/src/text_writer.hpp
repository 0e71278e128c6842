#pragma once
// Printed text on its way into libvterm 0.3.3, mended character by character where libvterm alone would
// show something that depends on how the output was cut into chunks, or that no terminal shows. Its
// judgement of each character (width, combining or not) is libvterm's own, and it reads libvterm's state
// at the points it has to decide, so the screen is the one the same text gives written in one piece:
// - A UTF-8 character cut by the end of a chunk is written whole once the rest arrives (libvterm decodes
//   the start of a write with another decoder than the one the cut left waiting). One cut short by any
//   other byte (a control, an escape, ASCII) is written as one replacement character: libvterm would wait
//   for its rest over a control or a write of its own, and join its first bytes with the bytes after
//   them, a C1 control among them.
// - libvterm is only ever given Unicode scalar values: every other sequence (overlong, a surrogate,
//   above U+10FFFF, the old five- and six-byte forms, a lone continuation byte) is written as one
//   replacement character, where libvterm's decoder begins and ends it. A mark after a replacement
//   character, and after ASCII while GL holds anything but UTF-8 (libvterm then decodes ASCII apart from
//   the bytes after it), joins where libvterm's state says.
// - C1 controls written in UTF-8 (U+0080 to U+009F) are dropped: libvterm prints them with a width of
//   -1, which moves the cursor left of the row.
// - A cell holds a character and at most five marks; marks beyond those are dropped.
// - A mark that libvterm gives a width of its own (U+302A to U+302F, U+3099, U+309A and others it finds
//   both combining and wide) is written in a write of its own, where it joins its character without
//   widening it, as it does when the output is cut before it; where it cannot join (its character in the
//   row's last cell) it is dropped.
// - A mark that a chunk's end parts from a character in the row's last cell still joins it (libvterm
//   alone prints such a mark as a character of its own on the next row): the character is written again
//   in its cell, with the marks.
// - With autowrap off, a wide character that does not fit before the row's end is written over the row's
//   last two cells (libvterm moves it to the next row).
// - While GL holds the line-drawing or UK set, ASCII after other text is written as a write of its own
//   (libvterm decodes a write by its first byte, and would decode such ASCII as plain ASCII).
// - No write carries more characters than libvterm decodes at once, so a character and its marks always
//   reach it in one piece.

#include <vterm.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "libvterm_state.h"

namespace terminal::detail {

class TextWriter {
  public:
    TextWriter(VTerm* vt, VTermScreen* screen, std::uint16_t rows, std::uint16_t cols)
        : vt_(vt), screen_(screen), rows_(rows), cols_(cols) {}

    void set_size(std::uint16_t rows, std::uint16_t cols) {
        rows_ = rows;
        cols_ = cols;
    }

    // Bytes that are not printed text with anything but ASCII: sequences, strings, controls, ASCII.
    void write(std::string_view bytes);
    // Printed text (no escape in it), any bytes.
    void write_text(std::string_view text);
    // The text is over: a character it ended in is written as one replacement character.
    void end_text() { resolve_pending(); }
    // The last glyph printed, `count` times (0 and 1 mean once, at most the screen's cells), written as
    // text: it wraps, stops at the margin with autowrap off and shifts the row in insert mode as printed
    // text does. A glyph without width, or none, is not repeated.
    void repeat(std::uint32_t count);

  private:
    void to_vterm(std::string_view bytes);
    void resolve_pending();
    void process(std::string_view text);

    VTerm* vt_;
    VTermScreen* screen_;
    std::uint16_t rows_;
    std::uint16_t cols_;
    // The first bytes of a character the last text write ended in.
    char pending_[6] = {};
    std::size_t pending_size_ = 0;
};

}  // namespace terminal::detail
