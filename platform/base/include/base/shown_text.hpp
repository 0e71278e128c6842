#pragma once
// The one way text that came from outside the program (a file, a folder name, git, an agent, the model, a
// peer) is drawn for a person to tell what it is. The drawing layer shows outside text through it; what is
// run, sent or copied keeps its own bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel_core {

enum class LineBreaks : std::uint8_t { Picture, Keep };

// The text as it is drawn for a person to identify or approve it, so that it reads in the order it runs and
// hides nothing: bytes that are not UTF-8 as U+FFFD; control characters as the symbols that picture them (a
// line feed as "␊"; with LineBreaks::Keep a line feed stays a line break and a tab a tab); the marks that turn
// text direction around (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069), the C1 controls, the line and
// paragraph separators and the characters that draw nothing (U+200B, U+2060-U+2064, U+FEFF, the soft hyphen,
// the Hangul fillers, …) as "[U+202E]". Right-to-left letters and the joiners that emoji and scripts are built
// with stay as they are. Shown text shows as it is: a second pass changes nothing.
std::string shown_text(std::string_view text, LineBreaks line_breaks = LineBreaks::Picture);
// Whether shown_text would give the text back unchanged (checked without building anything, for views drawn
// on every frame).
bool shows_as_is(std::string_view text, LineBreaks line_breaks = LineBreaks::Picture);

// A shown text with the way back to the offsets of the text it was made from, for texts drawn with styles
// over byte ranges of their own (highlights, links).
class ShownText {
  public:
    ShownText(std::string_view text, LineBreaks line_breaks);
    const std::string& text() const { return text_; }
    // Where a character boundary of the original text lies in the shown text.
    std::size_t shown_offset(std::size_t original) const;
    // The offset of the original text a character boundary of the shown text stands for; inside the
    // replacement of a character, the start of that character.
    std::size_t original_offset(std::size_t shown) const;

  private:
    struct Shift {
        std::size_t original_start, original_end;  // a replaced character in the original text
        std::size_t shown_start, shown_end;        // and its replacement in the shown text
    };
    std::string text_;
    std::vector<Shift> shifts_;  // in order, one per replaced character
};

}  // namespace vantorel_core
