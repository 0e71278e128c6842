#pragma once
// Text shaping with Pango: layouts cached by content, style and wrap width, so an unchanged frame shapes
// nothing. A long text is laid out in pieces (runs of whole paragraphs, and parts of a long paragraph cut
// where a line starts), so that a frame paints only the pieces it shows, a caret or a click asks one piece,
// and a changed text is shaped again only in the pieces around the change.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/text.hpp"

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;

namespace platform::ui {

// Texts of at least this many bytes are laid out in pieces, and so are wrapped texts with a paragraph longer
// than kLongestParagraphBytes.
inline constexpr std::size_t kPiecewiseTextBytes = 16 * 1024;
inline constexpr std::size_t kLongestParagraphBytes = 4 * 1024;

struct ShapedText {
    PangoLayout* layout = nullptr;  // none for a text laid out in pieces
    std::string text;  // the text as given; offsets refer to its bytes
    // Where `text` holds a control character that the layout shows as its visible symbol (three bytes in
    // the layout for one here), in order; empty for most texts, whose layout holds `text` itself.
    std::vector<std::size_t> symbols;
    // An offset into `text` as an offset into the layout's text, and back (inside a symbol: its start).
    std::size_t layout_index(std::size_t text_index) const;
    std::size_t text_index(std::size_t layout_index) const;
    float width = 0, height = 0;
    float exact_height = 0;  // `height` before it was rounded to whole pixels
    float baseline = 0;
    float line_height = 0;
    std::optional<float> wrap_width;
    bool ellipsized = false;  // the text did not fit and shows "…" in place of a part of it
    // The bytes of `text` that the "…" stands for, where `ellipsized`.
    std::size_t cut_start = 0, cut_end = 0;
    // What decides the pixels besides `text`: the runs, and the style and wrap width as one key.
    std::vector<TextRun> runs;
    std::uint64_t look = 0;
    // Every pixel the layout may touch, relative to its origin: the ink and logical rectangles together.
    Bounds reach;

    // The pieces of a long text, in order, each a layout of its own placed `top` below the text's top;
    // empty for a text in one layout. A piece shows bytes [start, start + size) of this text, in the first
    // lines of its layout, `height` high; a part of a long paragraph keeps the lines laid out after it
    // hidden (the next piece shows them).
    struct Piece {
        std::shared_ptr<ShapedText> shaped;
        std::size_t start = 0;
        std::size_t size = 0;
        float height = 0;
        float top = 0;
    };
    std::vector<Piece> pieces;

    // The lines of a text in one layout, and the byte offset where one of them starts.
    std::size_t line_count() const;
    std::size_t line_start(std::size_t line) const;
    float line_top(std::size_t line) const;
    // The byte offset nearest to a point relative to the text's top left.
    std::size_t index_at(float x, float y) const;
    // The caret's top left for a byte offset relative to the text's top left, and the line's height.
    CaretPosition caret_at(std::size_t index) const;
    ~ShapedText();
};

struct TextLayoutState {
    std::string text;
    std::vector<TextRun> runs;
    std::uint64_t serial =
        0;  // identity for the shaping cache; a StyledText never changes after construction
    std::shared_ptr<ShapedText> painted;
    Bounds bounds;
};

class TextSystem {
  public:
    // Texts of at least `pieces_from` bytes are laid out in pieces, and wrapped texts with a paragraph longer
    // than `paragraphs_from` bytes.
    explicit TextSystem(std::size_t pieces_from = kPiecewiseTextBytes,
                        std::size_t paragraphs_from = kLongestParagraphBytes);
    ~TextSystem();
    TextSystem(const TextSystem&) = delete;
    TextSystem& operator=(const TextSystem&) = delete;

    // `runs` may be null (plain text); `identity` (nonzero) replaces hashing the text for styled texts.
    // A wrap width of 0 lays the text out one word per line, so its width is the longest word.
    std::shared_ptr<ShapedText> shape(std::string_view text, const std::vector<TextRun>* runs,
                                      std::uint64_t identity, const TextStyle& style,
                                      std::optional<float> wrap_width);
    // Drops layouts no frame used since the previous sweep.
    void end_frame();
    // The device pixels per logical pixel the texts are drawn at; a change lays every text out anew.
    void set_scale(float scale);
    std::size_t shape_count() const { return shape_count_; }
    std::size_t cached_count() const { return cache_.size(); }

  private:
    struct Entry {
        std::shared_ptr<ShapedText> shaped;
        std::uint64_t last_frame = 0;
    };
    // One layout of the whole text.
    std::shared_ptr<ShapedText> lay_out(std::string_view text, const std::vector<TextRun>& runs,
                                        const TextStyle& style, std::optional<float> wrap_width,
                                        std::uint64_t look);
    // The text in pieces, reusing the unchanged pieces of the likeliest earlier version of it.
    std::shared_ptr<ShapedText> lay_out_in_pieces(std::string_view text, const std::vector<TextRun>& runs,
                                                  const TextStyle& style, std::optional<float> wrap_width,
                                                  std::uint64_t look);
    std::shared_ptr<const ShapedText> earlier_version(std::string_view text, std::uint64_t look) const;

    PangoFontMap* font_map_ = nullptr;
    PangoContext* context_ = nullptr;
    std::unordered_map<std::uint64_t, Entry> cache_;
    // The texts in pieces that the cache holds, for a changed text to find its earlier version in.
    std::vector<std::weak_ptr<const ShapedText>> texts_in_pieces_;
    std::size_t pieces_from_;
    std::size_t paragraphs_from_;
    float scale_ = 1;
    std::uint64_t frame_ = 1;
    std::size_t shape_count_ = 0;
};

std::uint64_t hash_combine(std::uint64_t seed, std::uint64_t value);

}  // namespace platform::ui
