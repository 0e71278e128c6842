#pragma once
// How a long text is cut into pieces that are laid out apart: runs of whole paragraphs up to a budget, and
// a longer paragraph in parts cut where one of its lines starts, so that the pieces together show the lines
// the text shows in one layout. A changed text keeps the pieces of its earlier version that the change
// leaves whole, and lays out only the part between them.

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "text_system.hpp"

namespace platform::ui {

// Lays out bytes of the text as one piece, with the runs over them (offsets relative to the piece).
using PieceLayout = std::function<std::shared_ptr<ShapedText>(std::string_view text, std::vector<TextRun> runs)>;

// Where a long paragraph may be cut: nowhere in a text that does not wrap (its paragraph is one line); where
// a line starts in a wrapped one (a part whose line reaches past kLargestPartBytes, in a box tens of
// thousands of pixels wide, is cut there); where a word starts in the narrowest layout, one word a line,
// whose widest line must be the longest word whole.
enum class ParagraphCuts { None, AtLineStarts, AtWordStarts };

// The pieces of `text`, in order, their `top` not yet set. The pieces of `earlier` (a version of the text
// in the same style and width) that the change leaves whole, with the same runs over them, are reused.
std::vector<ShapedText::Piece> cut_into_pieces(std::string_view text, const std::vector<TextRun>& runs,
                                               const ShapedText* earlier, ParagraphCuts cuts,
                                               const PieceLayout& lay_out);

// The nearest boundary between two graphemes (what a reader sees as one character) at or before `at`, so
// that a cut through a long run of text never parts a letter from its marks or an emoji from its modifiers.
std::size_t floor_grapheme_boundary(std::string_view text, std::size_t at);

// Whether the text holds a paragraph (a run between line breaks) of more than `bytes` bytes.
bool has_paragraph_longer_than(std::string_view text, std::size_t bytes);

// What the narrowest layout of a long text is measured by, at most `bytes` of it: its longest run between
// spaces and line breaks, cut at a grapheme boundary.
std::string_view longest_word(std::string_view text, std::size_t bytes);

// The bytes two texts share at their start and at their end (not counting one twice).
std::size_t shared_bytes(std::string_view a, std::string_view b);

// The runs over bytes [start, end), moved to offsets from `start`.
std::vector<TextRun> runs_within(const std::vector<TextRun>& runs, std::size_t start, std::size_t end);

}  // namespace platform::ui
