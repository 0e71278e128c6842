/*
 * Turns a string, a style and an optional wrap width into a Pango layout, keeps it under a 64-bit
 * key, and converts between byte offsets and points in it. A request goes through `shape`, which
 * answers from the cache or builds one layout with `lay_out`; a long text is cut first, and each
 * new piece goes through `lay_out` by itself. Offset and point queries on a text in pieces pick
 * the piece, ask its layout, and shift the answer by the piece's start or top. Two kinds of byte
 * offset are in play, into the text as given and into the text the layout holds, and they differ
 * once a control character is shown as a symbol. The scale has to be set before a frame shapes its
 * texts, and `end_frame` closes the frame by sweeping out what it no longer used.
 */
#include "text_system.hpp"

#include "text_pieces.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>

namespace platform::ui {
namespace {

// The preferred faces for Latin and Hangul; fontconfig falls back per character for the other scripts and
// emoji. The emoji face is left out on purpose: listed, it also takes digits and spaces, which it covers as
// keycaps.
constexpr const char* kSansFamilies = "Noto Sans, NanumGothic, sans-serif";
constexpr const char* kMonoFamilies = "DejaVu Sans Mono, NanumGothicCoding, monospace";

// Starts at 1 because `shape` reads an identity of 0 as "hash the text instead". Atomic, so that
// styled texts built on different threads still get different serials.
std::atomic<std::uint64_t> next_serial{1};

// Maps 0..1 to Pango's 16-bit colour range: 0.5 becomes 32767.5 and rounds to 32768. The clamp
// comes before the cast, so 1.2 gives 65535 instead of wrapping to a dark value.
guint16 channel(float v) {
    return static_cast<guint16>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f));
}

// `start` and `end` are byte offsets into the layout's text, not the given text, with `end`
// exclusive. The list takes ownership of `attr`, so callers must not free it or insert it twice.
void insert(PangoAttrList* list, PangoAttribute* attr, std::size_t start, std::size_t end) {
    attr->start_index = static_cast<guint>(start);
    attr->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, attr);
}

// Pango keeps the shape of an underline and its colour as two attributes, so both go over the same
// range. The colour's alpha is not used.
void add_underline(PangoAttrList* list, const Underline& u, std::size_t start, std::size_t end) {
    insert(list, pango_attr_underline_new(u.wavy ? PANGO_UNDERLINE_ERROR : PANGO_UNDERLINE_SINGLE), start,
           end);
    insert(list, pango_attr_underline_color_new(channel(u.color.r), channel(u.color.g), channel(u.color.b)),
           start, end);
}

// Takes the bits rather than a rounded value, so the smallest change in a size or a colour gives
// another key.
std::uint64_t hash_float(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Has to cover each style field that `lay_out` reads: two styles that differ only in a field left
// out here would share one cached layout. The text colour is absent because it is applied when the
// layout is painted.
std::uint64_t hash_style(const TextStyle& s) {
    std::uint64_t h = hash_float(s.font_size);
    h = hash_combine(h, static_cast<std::uint64_t>(s.weight));
    h = hash_combine(h, hash_float(s.line_height_in_px()));
    // Each value gets eight bits of its own, so that no two combinations overlap as long as the
    // enums stay below 256: alignment in bits 0 to 7, family from 8, white space from 16, overflow
    // from 24, strikethrough from 32.
    h = hash_combine(h, static_cast<std::uint64_t>(s.align) | (static_cast<std::uint64_t>(s.family) << 8) |
                            (static_cast<std::uint64_t>(s.white_space) << 16) |
                            (static_cast<std::uint64_t>(s.overflow) << 24) |
                            (static_cast<std::uint64_t>(s.strikethrough) << 32));
    // The shifts make the channels count by position, so swapping red and green changes the key;
    // the last term tells a wavy line from a straight one.
    if (s.underline) {
        h = hash_combine(h, hash_float(s.underline->color.r) ^ (hash_float(s.underline->color.g) << 1) ^
                                (hash_float(s.underline->color.b) << 2) ^ (s.underline->wavy ? 7 : 3));
    }
    return h;
}

// The bytes of a symbol from the Control Pictures block, which shows a control character.
constexpr std::size_t kSymbolBytes = 3;

// C0 controls and DEL are not drawn by the shaper (a NUL even ends the text there). Tab and line feed keep
// their meaning, and so does a CR that starts a CR LF.
bool shown_as_symbol(std::string_view text, std::size_t at) {
    // Read as unsigned because the bytes of a multi-byte UTF-8 character start at 0x80; as a
    // signed char they would be negative and pass the test for control codes below.
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == '\t' || c == '\n') return false;
    if (c == '\r') return at + 1 >= text.size() || text[at + 1] != '\n';
    return c < 0x20 || c == 0x7f;
}

// The text the layout holds: each control character replaced by its symbol (U+2400 + code, U+2421 for
// DEL), one cell wide. `symbols` gets the offsets of those characters.
std::string with_control_symbols(std::string_view text, std::vector<std::size_t>& symbols) {
    // Stays empty when nothing is replaced, so ordinary text is not copied; the caller then has to
    // use `text` itself. `symbols` must come in empty, since it also tells whether copying has
    // begun.
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!shown_as_symbol(text, i)) {
            if (!symbols.empty()) shown.push_back(text[i]);
            continue;
        }
        // The first control character starts the copy: what was skipped before it is taken over in
        // one go, and from here on each byte is appended.
        if (symbols.empty()) {
            shown.reserve(text.size() + 16);
            shown.assign(text.substr(0, i));
        }
        const auto c = static_cast<unsigned char>(text[i]);
        // The symbol's UTF-8 form is E2 90 followed by 80 plus the code: NUL gives E2 90 80
        // (U+2400), and DEL, mapped to 0x21, gives E2 90 A1 (U+2421).
        const unsigned code = c == 0x7f ? 0x21 : c;
        shown += {static_cast<char>(0xe2), static_cast<char>(0x90), static_cast<char>(0x80 + code)};
        symbols.push_back(i);
    }
    return shown;
}

}  // namespace

// Each symbol before the offset adds two bytes. With the text "a", 0x01, "b" the symbols are {1}:
// offset 2 has one symbol before it and becomes 4, while offset 1 is the symbol itself, is not
// counted, and stays 1.
std::size_t ShapedText::layout_index(std::size_t text_index) const {
    const auto before = std::lower_bound(symbols.begin(), symbols.end(), text_index) - symbols.begin();
    return text_index + static_cast<std::size_t>(before) * (kSymbolBytes - 1);
}

// The way back, walking the symbols in order. In the text "a", 0x01, "b" the symbol fills layout
// bytes 1 to 3: layout offset 2 lies inside it and gives 1, and layout offset 4 lies past it and
// gives 4 - 2 = 2.
std::size_t ShapedText::text_index(std::size_t layout_index) const {
    std::size_t passed = 0;
    for (std::size_t symbol : symbols) {
        // Where this symbol begins in the layout's text: its own offset, moved on by two bytes for
        // each symbol already passed.
        const std::size_t start = symbol + passed * (kSymbolBytes - 1);
        if (layout_index <= start) break;
        if (layout_index < start + kSymbolBytes) return symbol;
        ++passed;
    }
    return layout_index - passed * (kSymbolBytes - 1);
}

// The multiplication and the shift spread small values, such as enum numbers and indexes, over all
// the bits. The seed is mixed with shifted copies of itself, so the order of calls matters:
// combining a then b differs from b then a. Overflow wraps, as unsigned arithmetic defines.
std::uint64_t hash_combine(std::uint64_t seed, std::uint64_t value) {
    value *= 0x9E3779B97F4A7C15ull;
    value ^= value >> 32;
    seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
    return seed;
}

// Gives back the reference `lay_out` got from `pango_layout_new`. A text in pieces has no layout
// of its own; its pieces release theirs when their last owner goes.
ShapedText::~ShapedText() {
    if (layout) {
        g_object_unref(layout);
    }
}

// Leaves `state_` null; the accessors below then answer with an empty text and no runs.
StyledText::StyledText() = default;

StyledText::StyledText(std::string text, std::vector<TextRun> runs)
    : state_(std::make_shared<TextLayoutState>()) {
    state_->text = std::move(text);
    state_->runs = std::move(runs);
    // The serial stands for both text and runs in the cache key, so neither may change after this.
    // Two texts built from the same string get different serials and are cached apart.
    state_->serial = next_serial.fetch_add(1);
}

const std::string& StyledText::text() const {
    // A static, so that the returned reference stays valid when there is no state to refer into.
    static const std::string empty;
    return state_ ? state_->text : empty;
}
const std::vector<TextRun>& StyledText::runs() const {
    static const std::vector<TextRun> none;
    return state_ ? state_->runs : none;
}

bool TextLayout::is_laid_out() const {
    return state_ && state_->painted;
}
Bounds TextLayout::bounds() const {
    return state_ ? state_->bounds : Bounds{};
}
float TextLayout::line_height() const {
    return is_laid_out() ? state_->painted->line_height : 0.0f;
}

// Takes a point in window coordinates and makes it relative to the bounds stored at the last
// paint. Before the first paint the answer is 0.
std::size_t TextLayout::index_for_position(Point point) const {
    if (!is_laid_out()) {
        return 0;
    }
    return state_->painted->index_at(point.x - state_->bounds.origin.x, point.y - state_->bounds.origin.y);
}

// An index equal to the text's size is valid and gives the caret after the last character; a
// larger one gives nothing.
std::optional<CaretPosition> TextLayout::position_for_index(std::size_t index) const {
    if (!is_laid_out() || index > state_->painted->text.size()) {
        return std::nullopt;
    }
    CaretPosition caret = state_->painted->caret_at(index);
    caret.origin.x += state_->bounds.origin.x;
    caret.origin.y += state_->bounds.origin.y;
    return caret;
}

namespace {

// The piece that holds byte `index`; at a cut between two pieces, the later one, whose line starts there.
std::size_t piece_of_index(const std::vector<ShapedText::Piece>& pieces, std::size_t index) {
    // Finds the first piece that starts after `index` and steps one back. With pieces starting at
    // 0, 100 and 250, index 99 gives piece 0 and index 100 gives piece 1. An index past the end
    // gives the last piece.
    auto after = std::upper_bound(pieces.begin(), pieces.end(), index,
                                  [](std::size_t i, const ShapedText::Piece& piece) { return i < piece.start; });
    return after == pieces.begin() ? 0 : static_cast<std::size_t>(after - pieces.begin()) - 1;
}

// The piece placed at height `y`: the last that starts at or above it.
std::size_t piece_at_height(const std::vector<ShapedText::Piece>& pieces, float y) {
    // The same search over the tops: a height above the first piece gives the first, and one below
    // the text gives the last.
    auto after = std::upper_bound(pieces.begin(), pieces.end(), y,
                                  [](float at, const ShapedText::Piece& piece) { return at < piece.top; });
    return after == pieces.begin() ? 0 : static_cast<std::size_t>(after - pieces.begin()) - 1;
}

}  // namespace

std::size_t ShapedText::line_count() const {
    return layout ? static_cast<std::size_t>(pango_layout_get_line_count(layout)) : 0;
}

// Gives the text's size for a line that does not exist, and also for a text in pieces, which has
// no layout to ask.
std::size_t ShapedText::line_start(std::size_t line) const {
    PangoLayoutLine* shaped_line = layout ? pango_layout_get_line_readonly(layout, static_cast<int>(line)) : nullptr;
    return shaped_line ? text_index(static_cast<std::size_t>(shaped_line->start_index)) : text.size();
}

// Walks the lines from the top, so the cost grows with `line`; a number past the end stops at the
// last line.
float ShapedText::line_top(std::size_t line) const {
    if (!layout) return 0;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    for (std::size_t i = 0; i < line && pango_layout_iter_next_line(iter); ++i) {
    }
    int top = 0, bottom = 0;
    pango_layout_iter_get_line_yrange(iter, &top, &bottom);
    pango_layout_iter_free(iter);
    return static_cast<float>(top) / PANGO_SCALE;
}

std::size_t ShapedText::index_at(float x, float y) const {
    if (!pieces.empty()) {
        const Piece& piece = pieces[piece_at_height(pieces, y)];
        // Held half a pixel inside the height the piece shows, so that a point at its lower edge
        // does not fall on the lines it keeps hidden.
        const float within = std::clamp(y - piece.top, 0.0f, std::max(0.0f, piece.height - 0.5f));
        // The piece's layout may hold text beyond the piece, so its answer is capped: in a piece
        // that starts at 5000 with 300 bytes, an answer of 320 becomes 5300.
        return piece.start + std::min(piece.shaped->index_at(x, within), piece.size);
    }
    // A point above the text counts as on the first line, and one below it as on the last.
    y = std::clamp(y, 0.0f, std::max(0.0f, height - 0.5f));
    // Pango gives the start of the character under the point, and in `trailing` how many
    // characters to step over when the point is nearer its far edge. For a two-byte "é" at offset
    // 0 hit on its far half, that is index 0 and trailing 1, and the loop moves to byte 2.
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(layout, static_cast<int>(x * PANGO_SCALE), static_cast<int>(y * PANGO_SCALE), &index,
                             &trailing);
    const char* shown = pango_layout_get_text(layout);
    // Measures the whole text, since `lay_out` has replaced each NUL by its symbol.
    std::size_t length = std::strlen(shown);
    const char* p = shown + index;
    for (int i = 0; i < trailing && static_cast<std::size_t>(p - shown) < length; ++i) {
        p = g_utf8_next_char(p);
    }
    return text_index(std::min(static_cast<std::size_t>(p - shown), length));
}

CaretPosition ShapedText::caret_at(std::size_t index) const {
    if (!pieces.empty()) {
        // At a cut the later piece answers, so the caret stands at the start of its first line,
        // not at the end of the line before.
        const Piece& piece = pieces[piece_of_index(pieces, index)];
        // An offset inside the line break after a piece is the end of its last line.
        CaretPosition caret = piece.shaped->caret_at(std::min(index - piece.start, piece.size));
        caret.origin.y += piece.top;
        return caret;
    }
    PangoRectangle pos;
    // An index past the end is taken as the end. For right-to-left characters Pango reports the
    // leading edge in `x` with a negative width, so `x` is the caret's place in both directions.
    pango_layout_index_to_pos(layout, static_cast<int>(layout_index(std::min(index, text.size()))), &pos);
    CaretPosition caret;
    caret.origin = {static_cast<float>(pos.x) / PANGO_SCALE, static_cast<float>(pos.y) / PANGO_SCALE};
    caret.line_height = static_cast<float>(pos.height) / PANGO_SCALE;
    return caret;
}

TextSystem::TextSystem(std::size_t pieces_from, std::size_t paragraphs_from)
    : pieces_from_(pieces_from), paragraphs_from_(paragraphs_from) {
    font_map_ = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(font_map_), 96.0);
    context_ = pango_font_map_create_context(font_map_);
    // Unhinted outlines at fractional positions: the same pixels on every machine with these fonts.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    // Pango rounds glyph positions to whole units by default; together with the metric hinting
    // turned off above, this keeps advances fractional.
    pango_context_set_round_glyph_positions(context_, FALSE);
}

TextSystem::~TextSystem() {
    // Drops the cached layouts before this object's references to the context and font map. A
    // layout still held elsewhere, such as by a painted text, keeps its own reference to the
    // context.
    cache_.clear();
    g_object_unref(context_);
    g_object_unref(font_map_);
}

std::shared_ptr<ShapedText> TextSystem::shape(std::string_view text, const std::vector<TextRun>* runs,
                                              std::uint64_t identity, const TextStyle& style,
                                              std::optional<float> wrap_width) {
    // The wrap width enters in 64ths of a pixel, plus one so that a width of 0 differs from no
    // width: 100.5 gives 6433, 0 gives 1, none gives 0.
    const std::uint64_t look = hash_combine(
        hash_style(style), wrap_width ? static_cast<std::uint64_t>(std::lround(*wrap_width * 64)) + 1 : 0);
    // Plain text is keyed by its content, so equal strings share a layout. Runs are not part of
    // the key, so a caller that passes runs must pass an identity that stands for them too.
    std::uint64_t key = identity ? hash_combine(identity, 0x5157) : std::hash<std::string_view>{}(text);
    key = hash_combine(key, look);
    if (auto it = cache_.find(key); it != cache_.end()) {
        // Marks the entry as used in this frame, which keeps it through the next sweep.
        it->second.last_frame = frame_;
        return it->second.shaped;
    }
    static const std::vector<TextRun> no_runs;
    const std::vector<TextRun>& given = runs ? *runs : no_runs;
    // An ellipsized line shows a part of its text only, in one layout.
    const bool ellipsized = style.white_space == WhiteSpace::NoWrap && style.overflow != TextOverflow::Clip;
    // So is a shorter text with a paragraph too long for one layout: the shaper breaks a line inside a long
    // word at a cost that grows with the square of the paragraph's length.
    const bool in_pieces = !ellipsized && (text.size() >= pieces_from_ ||
                                           (wrap_width && text.size() > paragraphs_from_ &&
                                            has_paragraph_longer_than(text, paragraphs_from_)));
    // With the default limits, 16384 bytes go in pieces even unwrapped. A wrapped text of 10000
    // bytes does so only if one of its paragraphs is longer than 4096 bytes.
    std::shared_ptr<ShapedText> shaped = in_pieces ? lay_out_in_pieces(text, given, style, wrap_width, look)
                                                   : lay_out(text, given, style, wrap_width, look);
    cache_[key] = {shaped, frame_};
    return shaped;
}

std::shared_ptr<const ShapedText> TextSystem::earlier_version(std::string_view text, std::uint64_t look) const {
    std::shared_ptr<const ShapedText> best;
    std::size_t best_shared = 0;
    for (const std::weak_ptr<const ShapedText>& weak : texts_in_pieces_) {
        std::shared_ptr<const ShapedText> candidate = weak.lock();
        // Another style or wrap width breaks lines elsewhere, so pieces of such a text cannot be
        // reused.
        if (!candidate || candidate->look != look) continue;
        // The bytes both share at their starts and ends; a text that shares little is laid out anew.
        const std::size_t shared = shared_bytes(candidate->text, text);
        if (shared > best_shared) {
            best_shared = shared;
            best = std::move(candidate);
        }
    }
    // At least a quarter of the new text must be shared: a text of 40000 bytes needs 10000 in
    // common with the candidate.
    return best_shared >= text.size() / 4 ? best : nullptr;
}

std::shared_ptr<ShapedText> TextSystem::lay_out_in_pieces(std::string_view text, const std::vector<TextRun>& runs,
                                                          const TextStyle& style, std::optional<float> wrap_width,
                                                          std::uint64_t look) {
    // Held until the end of the function, so that the earlier text and its pieces stay alive while
    // they are compared and reused.
    const std::shared_ptr<const ShapedText> earlier = earlier_version(text, look);
    // A long paragraph may be cut only where a line begins anyway. Without wrapping there is no
    // such place inside it; in the one-word-per-line probe each word start is one; otherwise the
    // wrapped lines decide.
    const ParagraphCuts cuts = style.white_space == WhiteSpace::NoWrap || !wrap_width ? ParagraphCuts::None
                               : *wrap_width <= 0                                    ? ParagraphCuts::AtWordStarts
                                                                                     : ParagraphCuts::AtLineStarts;
    auto shaped = std::make_shared<ShapedText>();
    shaped->pieces = cut_into_pieces(
        text, runs, earlier.get(), cuts, [&](std::string_view piece, std::vector<TextRun> piece_runs) {
            return lay_out(piece, piece_runs, style, wrap_width, look);
        });
    shaped->text.assign(text);
    shaped->runs = runs;
    shaped->wrap_width = wrap_width;
    shaped->look = look;
    // Summed in double: a float loses the fractions of a line height tens of thousands of lines down.
    double top = 0;
    float left = 0, right = 0, bottom = 0;
    for (ShapedText::Piece& piece : shaped->pieces) {
        piece.top = static_cast<float>(top);
        const ShapedText& part = *piece.shaped;
        shaped->width = std::max(shaped->width, part.width);
        left = std::min(left, part.reach.left());
        right = std::max(right, part.reach.right());
        // Lines a piece keeps hidden are not painted from it, so its reach counts only down to its
        // own height.
        bottom = std::max(bottom, piece.top + std::min(part.reach.bottom(), piece.height));
        top += piece.height;
    }
    // Baseline and line height come from the first piece, so there must be at least one.
    const ShapedText& first = *shaped->pieces.front().shaped;
    shaped->exact_height = static_cast<float>(top);
    // Only the total is rounded. A thousand pieces of 20.5 pixels make 20500; rounding each one
    // first would make 21000 and drift away from the tops set above.
    shaped->height = static_cast<float>(std::ceil(top));
    shaped->reach = {{left, first.reach.top()}, {right - left, bottom - first.reach.top()}};
    shaped->baseline = first.baseline;
    shaped->line_height = first.line_height;
    // Kept as a weak pointer, so this list does not hold a text that the cache has swept out.
    texts_in_pieces_.push_back(shaped);
    return shaped;
}

std::shared_ptr<ShapedText> TextSystem::lay_out(std::string_view text, const std::vector<TextRun>& given,
                                                const TextStyle& style, std::optional<float> wrap_width,
                                                std::uint64_t look) {
    const std::vector<TextRun>* runs = given.empty() ? nullptr : &given;
    // Counts layouts, not calls of `shape`: a cache hit adds nothing, and a text in pieces adds
    // one for each piece it could not reuse.
    ++shape_count_;
    auto shaped = std::make_shared<ShapedText>();
    shaped->text.assign(text);
    shaped->wrap_width = wrap_width;
    shaped->look = look;
    shaped->runs = given;
    PangoLayout* layout = pango_layout_new(context_);
    shaped->layout = layout;
    const std::string shown = with_control_symbols(shaped->text, shaped->symbols);
    // What Pango is given. From here on, offsets into `text` must pass through `layout_index`
    // before they reach the layout or its attributes.
    const std::string& laid_out = shaped->symbols.empty() ? shaped->text : shown;
    pango_layout_set_text(layout, laid_out.data(), static_cast<int>(laid_out.size()));

    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, style.family == FontFamily::Mono ? kMonoFamilies : kSansFamilies);
    // An absolute size is in pixels rather than points, so the font map's resolution does not
    // scale it: 16 pixels are 16384 Pango units.
    pango_font_description_set_absolute_size(font, style.font_size * PANGO_SCALE);
    pango_font_description_set_weight(font, static_cast<PangoWeight>(style.weight));
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);

    const bool nowrap = style.white_space == WhiteSpace::NoWrap;
    if (wrap_width) {
        // At least one pixel, because a negative width tells Pango not to wrap at all.
        pango_layout_set_width(layout, static_cast<int>(std::max(1.0f, *wrap_width) * PANGO_SCALE));
    }
    if (nowrap && style.overflow != TextOverflow::Clip && wrap_width) {
        pango_layout_set_ellipsize(layout, style.overflow == TextOverflow::MiddleEllipsis ? PANGO_ELLIPSIZE_MIDDLE
                                                                                          : PANGO_ELLIPSIZE_END);
        // A negative height counts lines instead of units: each paragraph is cut short after its
        // first line.
        pango_layout_set_height(layout, -1);
    } else if (nowrap) {
        // Takes back the width set above, so that the lines run on past it.
        pango_layout_set_width(layout, -1);
    } else if (wrap_width && *wrap_width <= 0) {
        // The min-content probe: one word per line, words kept whole, so the widest line is the longest word.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    } else {
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(layout, style.align == TextAlign::Center  ? PANGO_ALIGN_CENTER
                                       : style.align == TextAlign::Right ? PANGO_ALIGN_RIGHT
                                                                         : PANGO_ALIGN_LEFT);

    // The attributes for the whole text go in before those of the runs. Where two of one kind
    // cover the same bytes Pango lets the later one win, so a run's underline replaces the
    // style's.
    PangoAttrList* attrs = pango_attr_list_new();
    std::size_t n = laid_out.size();
    insert(attrs,
           pango_attr_line_height_new_absolute(static_cast<int>(style.line_height_in_px() * PANGO_SCALE)), 0,
           n);
    // A line broken inside a word shows the characters of the text only: the shaper would otherwise add a
    // hyphen there, and a command, a hash or a URL would read as something it is not.
    insert(attrs, pango_attr_insert_hyphens_new(FALSE), 0, n);
    if (style.strikethrough) {
        insert(attrs, pango_attr_strikethrough_new(TRUE), 0, n);
    }
    if (style.underline) {
        add_underline(attrs, *style.underline, 0, n);
    }
    if (runs) {
        for (const TextRun& run : *runs) {
            // Clamped to the text first, then moved to layout offsets: a run from 2 to 9 over "a",
            // 0x01, "b" is cut to 2..3 and covers layout bytes 4..5. A run that ends up empty or
            // reversed is skipped below.
            std::size_t start = std::min(shaped->layout_index(std::min(run.start, shaped->text.size())), n);
            std::size_t end = std::min(shaped->layout_index(std::min(run.end, shaped->text.size())), n);
            if (start >= end) {
                continue;
            }
            if (run.color) {
                insert(attrs,
                       pango_attr_foreground_new(channel(run.color->r), channel(run.color->g),
                                                 channel(run.color->b)),
                       start, end);
                // Colour and alpha are separate attributes in Pango; without the second the colour
                // is opaque.
                if (run.color->a < 1) {
                    insert(attrs, pango_attr_foreground_alpha_new(channel(run.color->a)), start, end);
                }
            }
            if (run.weight) {
                insert(attrs, pango_attr_weight_new(static_cast<PangoWeight>(*run.weight)), start, end);
            }
            if (run.background) {
                insert(attrs,
                       pango_attr_background_new(channel(run.background->r), channel(run.background->g),
                                                 channel(run.background->b)),
                       start, end);
                if (run.background->a < 1) {
                    insert(attrs, pango_attr_background_alpha_new(channel(run.background->a)), start, end);
                }
            }
            if (run.underline) {
                add_underline(attrs, *run.underline, start, end);
            }
            if (run.strikethrough) {
                insert(attrs, pango_attr_strikethrough_new(TRUE), start, end);
            }
            if (run.family) {
                insert(attrs,
                       pango_attr_family_new(*run.family == FontFamily::Mono ? kMonoFamilies : kSansFamilies),
                       start, end);
            }
        }
    }
    pango_layout_set_attributes(layout, attrs);
    // The layout holds its own reference to the list, so this one is given back.
    pango_attr_list_unref(attrs);

    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    shaped->width = static_cast<float>(logical.width);
    shaped->height = static_cast<float>(logical.height);
    // Slanted or tall glyphs can draw outside the logical box: with ink from -2 and a logical left
    // of 0, the reach starts at -2.
    const int left = std::min(ink.x, logical.x), top = std::min(ink.y, logical.y);
    const int right = std::max(ink.x + ink.width, logical.x + logical.width);
    const int bottom = std::max(ink.y + ink.height, logical.y + logical.height);
    shaped->reach = {{static_cast<float>(left), static_cast<float>(top)},
                     {static_cast<float>(right - left), static_cast<float>(bottom - top)}};
    PangoRectangle exact;
    // Extents in Pango units, 1024 to a pixel, keep the fraction that the pixel extents above
    // round away: 20992 units are 20.5 pixels.
    pango_layout_get_extents(layout, nullptr, &exact);
    shaped->exact_height = static_cast<float>(exact.height) / PANGO_SCALE;
    // An empty text still takes the height of one line, so its box does not collapse.
    if (shaped->text.empty()) {
        shaped->height = shaped->exact_height = style.line_height_in_px();
    }
    shaped->baseline = static_cast<float>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    shaped->line_height = style.line_height_in_px();
    shaped->ellipsized = pango_layout_is_ellipsized(layout) != FALSE;
    if (shaped->ellipsized) {
        // The run that draws the "…" covers the bytes it replaces.
        for (GSList* run = pango_layout_get_line_readonly(layout, 0)->runs; run; run = run->next) {
            const PangoItem* item = static_cast<PangoGlyphItem*>(run->data)->item;
            // Only the run Pango made for the ellipsis carries this flag. Its offset and length
            // refer to the layout's text, hence the way back through `text_index`.
            if (!(item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS)) continue;
            shaped->cut_start = shaped->text_index(static_cast<std::size_t>(item->offset));
            shaped->cut_end = shaped->text_index(static_cast<std::size_t>(item->offset + item->length));
            break;
        }
    }
    return shaped;
}

// The fonts are made for the device pixels (unhinted, so a glyph's advance stays the same in logical
// pixels), and painting finds the context already at the scale it paints at.
void TextSystem::set_scale(float scale) {
    // Cheap to call in each frame: an unchanged scale keeps the cache.
    if (scale == scale_) {
        return;
    }
    scale_ = scale;
    // Starts from the identity, so the new scale replaces the old one; going from 2 to 1.5 on the
    // same matrix would give 3.
    PangoMatrix matrix = PANGO_MATRIX_INIT;
    pango_matrix_scale(&matrix, scale, scale);
    pango_context_set_matrix(context_, &matrix);
    // Cached layouts were shaped under the old matrix, and the scale is not part of their key, so
    // none of them may be found again.
    cache_.clear();
    texts_in_pieces_.clear();
}

void TextSystem::end_frame() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        // An entry survives one frame without use: at the end of frame 7, one last used in frame 6
        // stays and one from frame 5 goes.
        if (it->second.last_frame + 1 < frame_) {
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
    // Comes after the sweep, since erasing the entries is what lets these pointers expire.
    std::erase_if(texts_in_pieces_, [](const std::weak_ptr<const ShapedText>& text) { return text.expired(); });
    ++frame_;
}

}  // namespace platform::ui
