#include "text_pieces.hpp"

#include <pango/pango.h>

#include <algorithm>
#include <cstring>

#include "base/utf8.hpp"

namespace platform::ui {
namespace {

// Whole paragraphs are joined into one piece up to this many bytes.
constexpr std::size_t kPieceBytes = 4 * 1024;
// A longer paragraph is laid out in parts of a few lines each: the shaper breaks a line inside a long word
// at a cost that grows with the square of the paragraph's length. A part is tried at kFirstPartBytes, more
// where that gives too few lines (a wide box), and a paragraph is cut once it is longer than two parts, so
// an edit that grows a part lays it out whole a few times before it is cut.
constexpr std::size_t kFirstPartBytes = 512;
constexpr std::size_t kLargestPartBytes = 4 * 1024;
constexpr std::size_t kLinesPerPart = 8;

// The line break that ends a paragraph at `at`: "\n" or "\r\n" (a lone "\r" is shown as a symbol and
// breaks nothing); 0 for none.
std::size_t break_length(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    if (text[at] == '\n') return 1;
    return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 0;
}

// Where the paragraph that runs from `from` ends (its line break, or `limit`), at most `limit`.
std::size_t paragraph_end(std::string_view text, std::size_t from, std::size_t limit) {
    const void* feed = std::memchr(text.data() + from, '\n', limit - from);
    if (!feed) return limit;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(feed) - text.data());
    return at > from && text[at - 1] == '\r' ? at - 1 : at;
}

// How a piece meets the text before and after it.
enum class Edge { TextEdge, LineBreak, Cut };

struct PieceEdges {
    Edge before;
    std::size_t break_before = 0;  // the length of the line break before it
    Edge after;
    std::size_t break_after = 0;
};

PieceEdges edges_of(std::string_view text, std::size_t start, std::size_t end) {
    PieceEdges edges{Edge::TextEdge, 0, Edge::TextEdge, 0};
    if (start > 0) {
        edges.before = text[start - 1] == '\n' ? Edge::LineBreak : Edge::Cut;
        if (edges.before == Edge::LineBreak) edges.break_before = start >= 2 && text[start - 2] == '\r' ? 2 : 1;
    }
    if (end < text.size()) {
        edges.break_after = break_length(text, end);
        edges.after = edges.break_after > 0 ? Edge::LineBreak : Edge::Cut;
    }
    return edges;
}

std::size_t common_prefix(std::string_view a, std::string_view b) {
    const std::size_t limit = std::min(a.size(), b.size());
    constexpr std::size_t kBlock = 4096;
    std::size_t at = 0;
    while (at + kBlock <= limit && std::memcmp(a.data() + at, b.data() + at, kBlock) == 0) at += kBlock;
    while (at < limit && a[at] == b[at]) ++at;
    return at;
}

std::size_t common_suffix(std::string_view a, std::string_view b, std::size_t limit) {
    constexpr std::size_t kBlock = 4096;
    std::size_t n = 0;
    while (n + kBlock <= limit &&
           std::memcmp(a.data() + a.size() - n - kBlock, b.data() + b.size() - n - kBlock, kBlock) == 0)
        n += kBlock;
    while (n < limit && a[a.size() - n - 1] == b[b.size() - n - 1]) ++n;
    return n;
}

ShapedText::Piece whole_piece(std::shared_ptr<ShapedText> shaped, std::size_t start) {
    const std::size_t size = shaped->text.size();
    const float height = shaped->exact_height;
    return {std::move(shaped), start, size, height, 0};
}

// Lays out bytes [from, to) of the text, which start where a line starts and end where one ends, as pieces.
class PieceCutter {
  public:
    PieceCutter(std::string_view text, const std::vector<TextRun>& runs, ParagraphCuts cuts,
                const PieceLayout& lay_out, std::vector<ShapedText::Piece>& out)
        : text_(text), runs_(runs), cuts_(cuts), lay_out_(lay_out), out_(out) {}

    void cut(std::size_t from, std::size_t to) {
        std::size_t at = from;
        for (;;) {
            std::size_t end = paragraph_end(text_, at, to);
            if (cuts_ != ParagraphCuts::None && end - at > 2 * part_bytes_) {
                // A part, or the paragraph's last part when none of its lines starts before its end.
                at = cut_paragraph_part(at, end);
                if (at < end) continue;
            } else {
                // Whole paragraphs after it, while they fit the budget.
                while (end < to) {
                    const std::size_t next = paragraph_end(text_, end + break_length(text_, end), to);
                    if (next - at > kPieceBytes) break;
                    end = next;
                }
                add(at, end);
            }
            if (end >= to) return;
            at = end + break_length(text_, end);
        }
    }

  private:
    std::shared_ptr<ShapedText> shape(std::size_t from, std::size_t to) const {
        return lay_out_(text_.substr(from, to - from), runs_within(runs_, from, to));
    }
    void add(std::size_t from, std::size_t to) { out_.push_back(whole_piece(shape(from, to), from)); }

    // The first part of a long paragraph from `at`: a few lines laid out, and the piece cut where the
    // second-to-last starts (the last lines may break otherwise once the rest of the paragraph follows
    // them); those stay in its layout, hidden. Returns where the rest starts.
    std::size_t cut_paragraph_part(std::size_t at, std::size_t paragraph_end) {
        std::size_t size = part_bytes_;
        std::shared_ptr<ShapedText> tried;
        std::size_t end = at, lines = 0;
        // A part of one line is tried longer, up to a line start, and cut where it stops at kLargestPartBytes.
        for (;;) {
            end = at + size >= paragraph_end ? paragraph_end : floor_grapheme_boundary(text_, at + size);
            if (end <= at) end = std::min(paragraph_end, vantorel_core::ceil_char_boundary(text_, at + size));
            tried = shape(at, end);
            lines = tried->line_count();
            // A word longer than a part is cut too: its part alone is wider than any box.
            const std::size_t longest = kLargestPartBytes;
            if (lines >= 2 || end >= paragraph_end || size >= longest) break;
            size *= 2;
        }
        if (lines < kLinesPerPart && part_bytes_ < kLargestPartBytes) part_bytes_ *= 2;
        const std::size_t kept_lines = lines >= 3 ? lines - 2 : 1;
        const std::size_t cut = lines >= 2 ? at + tried->line_start(kept_lines) : end;
        if (cut <= at || cut >= end) {
            out_.push_back(whole_piece(std::move(tried), at));
            return end;
        }
        const float height = tried->line_top(kept_lines);
        out_.push_back({std::move(tried), at, cut - at, height, 0});
        return cut;
    }

    std::string_view text_;
    const std::vector<TextRun>& runs_;
    ParagraphCuts cuts_;
    const PieceLayout& lay_out_;
    std::vector<ShapedText::Piece>& out_;
    std::size_t part_bytes_ = kFirstPartBytes;
};

}  // namespace

std::size_t floor_grapheme_boundary(std::string_view text, std::size_t at) {
    at = vantorel_core::floor_char_boundary(text, at);
    if (at == 0 || at >= text.size()) return at;
    // A grapheme is a few code points: the bytes just around `at` decide where the last one before it starts.
    constexpr std::size_t kBefore = 64, kAfter = 32;
    const std::size_t from = vantorel_core::floor_char_boundary(text, at > kBefore ? at - kBefore : 0);
    const std::size_t to = vantorel_core::ceil_char_boundary(text, std::min(text.size(), at + kAfter));
    const std::string_view around = text.substr(from, to - from);
    const int chars = static_cast<int>(vantorel_core::char_count(around));
    std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(chars) + 1);
    pango_get_log_attrs(around.data(), static_cast<int>(around.size()), -1, pango_language_get_default(),
                        attrs.data(), chars + 1);
    std::size_t best = from, offset = from;
    for (int i = 0; i <= chars && offset <= at; ++i) {
        if (attrs[static_cast<std::size_t>(i)].is_cursor_position) best = offset;
        offset = vantorel_core::next_char_boundary(text, offset);
    }
    // A run of marks with no start in sight: cut at the character.
    return best > from ? best : at;
}

bool has_paragraph_longer_than(std::string_view text, std::size_t bytes) {
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = paragraph_end(text, from, text.size());
        if (end - from > bytes) return true;
        from = end + std::max<std::size_t>(1, break_length(text, end));
    }
    return false;
}

std::string_view longest_word(std::string_view text, std::size_t bytes) {
    std::size_t best_start = 0, best_size = 0;
    for (std::size_t at = 0; at < text.size();) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\t' || text[at] == '\r')) ++at;
        std::size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\n' && text[end] != '\t' && text[end] != '\r')
            ++end;
        if (end - at > best_size) {
            best_start = at;
            best_size = end - at;
        }
        at = end;
    }
    const std::string_view word = text.substr(best_start, best_size);
    return word.size() <= bytes ? word : word.substr(0, floor_grapheme_boundary(word, bytes));
}

std::size_t shared_bytes(std::string_view a, std::string_view b) {
    const std::size_t prefix = common_prefix(a, b);
    return prefix + common_suffix(a, b, std::min(a.size(), b.size()) - prefix);
}

std::vector<TextRun> runs_within(const std::vector<TextRun>& runs, std::size_t start, std::size_t end) {
    std::vector<TextRun> within;
    for (const TextRun& run : runs) {
        const std::size_t from = std::max(run.start, start), to = std::min(run.end, end);
        if (from >= to) continue;
        TextRun moved = run;
        moved.start = from - start;
        moved.end = to - start;
        within.push_back(std::move(moved));
    }
    return within;
}

std::vector<ShapedText::Piece> cut_into_pieces(std::string_view text, const std::vector<TextRun>& runs,
                                               const ShapedText* earlier, ParagraphCuts cuts,
                                               const PieceLayout& lay_out) {
    std::vector<ShapedText::Piece> pieces;
    PieceCutter cutter(text, runs, cuts, lay_out, pieces);
    if (!earlier || earlier->pieces.empty()) {
        cutter.cut(0, text.size());
        return pieces;
    }
    const std::string_view old = earlier->text;
    const std::vector<ShapedText::Piece>& before = earlier->pieces;
    const std::size_t prefix = common_prefix(old, text);
    const std::size_t suffix = common_suffix(old, text, std::min(old.size(), text.size()) - prefix);
    auto end_of = [&](std::size_t i) { return before[i].start + before[i].size; };

    // The pieces before the change: each with its line break after it, or the byte after a cut, unchanged.
    std::size_t kept_front = 0;
    if (prefix == old.size() && prefix == text.size()) {
        kept_front = before.size();
    } else {
        while (kept_front < before.size()) {
            const std::size_t end = end_of(kept_front);
            const PieceEdges edges = edges_of(old, before[kept_front].start, end);
            const bool kept = edges.after == Edge::LineBreak ? end + edges.break_after <= prefix
                              : edges.after == Edge::Cut     ? end < prefix
                                                             : false;
            if (!kept) break;
            ++kept_front;
        }
    }
    // The pieces after it: each with the line break before it (a cut: itself) unchanged.
    std::size_t kept_back = before.size();
    while (kept_back > kept_front) {
        const ShapedText::Piece& piece = before[kept_back - 1];
        const PieceEdges edges = edges_of(old, piece.start, end_of(kept_back - 1));
        const bool kept = edges.before == Edge::LineBreak ? piece.start - edges.break_before >= old.size() - suffix
                          : edges.before == Edge::Cut     ? piece.start >= old.size() - suffix
                                                          : false;
        if (!kept) break;
        --kept_back;
    }

    // Reused pieces keep their layout unless the runs over them changed.
    auto reuse = [&](const ShapedText::Piece& piece, std::size_t start) {
        const std::size_t end = start + piece.size;
        std::vector<TextRun> within = runs_within(runs, start, end);
        if (within == runs_within(piece.shaped->runs, 0, piece.size)) {
            ShapedText::Piece kept = piece;
            kept.start = start;
            pieces.push_back(std::move(kept));
        } else {
            pieces.push_back(whole_piece(lay_out(text.substr(start, end - start), std::move(within)), start));
        }
    };
    for (std::size_t i = 0; i < kept_front; ++i) reuse(before[i], before[i].start);

    const std::ptrdiff_t moved = static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(old.size());
    if (kept_front < before.size()) {
        std::size_t from = 0;
        if (kept_front > 0) {
            const std::size_t end = end_of(kept_front - 1);
            from = end + break_length(old, end);
        }
        std::size_t to = text.size();
        bool ends_at_cut = false;
        if (kept_back < before.size()) {
            const ShapedText::Piece& next = before[kept_back];
            const PieceEdges edges = edges_of(old, next.start, end_of(kept_back));
            ends_at_cut = edges.before == Edge::Cut;
            to = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(next.start - edges.break_before) + moved);
        }
        // Between two line breaks an empty paragraph is a piece; before a cut nothing is left of one.
        if (!(from == to && ends_at_cut)) cutter.cut(from, to);
    }
    for (std::size_t i = kept_back; i < before.size(); ++i)
        reuse(before[i], static_cast<std::size_t>(static_cast<std::ptrdiff_t>(before[i].start) + moved));
    return pieces;
}

}  // namespace platform::ui
