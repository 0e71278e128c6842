/*
 * Works out how a stretch of timeline text is drawn, in byte offsets throughout.
 * choose_text_window cuts a long text down and clip_to_window rebases the styles onto that window;
 * the selection range and the search matches are counted from the window's start as well, so
 * highlight_list can merge all three into one sorted list of runs. text_parts, range_in_part and
 * widest_line serve texts drawn piece by piece. selectable_text_key hashes the inputs of that
 * merge, so a caller can look up a laid-out text before doing the work. No state is kept here; run
 * colours come from the theme current at the call.
 */
#include "conversation/selectable_text.hpp"

#include <algorithm>
#include <bit>
#include <string>

#include "vantorel_core/text/siphash.hpp"
#include "base/utf8.hpp"
#include "vantorel_core/text/text.hpp"
#include "vantorel_core/text/theme.hpp"

namespace vantorel::conversation {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, so a byte with other top bits begins a
// character. Positions at or past the end count as boundaries, which stops a forward scan there.
bool is_boundary(std::string_view text, std::size_t at) {
    return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// One character and its length; a byte that starts no complete sequence counts as a character of its own,
// so any bytes can be scanned.
vantorel_core::DecodedChar decode_lenient(std::string_view text, std::size_t at) {
    const unsigned char b0 = static_cast<unsigned char>(text[at]);
    // The tests run from the highest lead byte down, so 0xE2 gives 3 although it is also above
    // 0xC0. A length of 0 marks a stray continuation byte.
    std::size_t length = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    // A multi-byte sequence reaches decode_char_at only if it fits in the text and its later bytes
    // are all continuation bytes. A lone 0xC3 at the end fails the length test and comes back as
    // U+FFFD with length 1, so the scan advances by one byte.
    if (length > 1 && at + length <= text.size()) {
        for (std::size_t i = 1; i < length; ++i)
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) length = 0;
    } else if (length > 1) {
        length = 0;
    }
    if (length == 0) return {0xFFFD, 1};
    return vantorel_core::decode_char_at(text, at);
}

HighlightRun selection_run(ByteRange range) {
    const vantorel_core::Theme& theme = vantorel_core::current_theme_row();
    HighlightRun run;
    run.range = range;
    run.color = theme.color(theme_color::kTextOnAccent);
    run.background = theme.color(theme_color::kAccent);
    return run;
}

// Among runs with the same start the one added first stays first; highlight_list relies on this to
// decide which of them survives.
void stable_sort_by_start(std::vector<HighlightRun>& runs) {
    std::stable_sort(runs.begin(), runs.end(),
                     [](const HighlightRun& a, const HighlightRun& b) { return a.range.start < b.range.start; });
}

}  // namespace

TextWindow choose_text_window(std::string_view text, bool expanded, bool last_message) {
    const std::size_t n = text.size();
    if (expanded || n <= kLongTextWindowBytes) return {0, n};
    if (last_message) {
        // The start moves forward so that the tail stays within the limit: 20000 ASCII bytes give
        // the window 7712 to 20000.
        std::size_t start = n - kLongTextWindowBytes;
        while (!is_boundary(text, start)) ++start;
        return {start, n};
    }
    // Here the end moves back for the same limit: if byte 12288 is the second byte of a two-byte
    // character, the window ends at 12287 and leaves that character out.
    std::size_t end = kLongTextWindowBytes;
    while (!is_boundary(text, end)) --end;
    return {0, end};
}

std::vector<TextWindow> text_parts(std::string_view text) {
    std::vector<TextWindow> parts;
    std::size_t start = 0;
    // The last part takes whatever is left, up to exactly kTextPartBytes. An empty text skips the
    // loop and still yields one part, 0 to 0.
    while (text.size() - start > kTextPartBytes) {
        const std::string_view ahead = text.substr(start, kTextPartBytes);
        std::size_t end = ahead.rfind('\n');
        // A part ends behind a line feed in its second half, else behind a space there; a text without
        // either (one long word) is cut between two characters.
        if (end == std::string_view::npos || end < kTextPartBytes / 2) end = ahead.rfind(' ');
        if (end == std::string_view::npos || end < kTextPartBytes / 2) {
            // Unlike the rfind results, this end counts from the start of the whole text. Stopping
            // the walk back at start + 1 keeps the part non-empty, so the loop advances even over
            // a run of continuation bytes.
            end = start + kTextPartBytes;
            while (end > start + 1 && !is_boundary(text, end)) --end;
        } else {
            // The break character stays in the part it ends: a line feed at 3000 in the first
            // slice gives the part 0 to 3001, and the next one starts at 3001.
            end = start + end + 1;
        }
        parts.push_back({start, end});
        start = end;
    }
    parts.push_back({start, text.size()});
    return parts;
}

TextWindow widest_line(std::string_view text) {
    TextWindow widest;
    std::size_t most = 0;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::size_t characters = 0;
        for (std::size_t at = start; at < end; ++at) characters += is_boundary(text, at) ? 1 : 0;
        // The strict comparison keeps the first of equally long lines.
        if (characters > most) {
            most = characters;
            widest = {start, end};
        }
        // A character takes at least one byte, so this line already fills a part and later lines
        // need no scan.
        if (characters >= kTextPartBytes) break;
        start = end + 1;
    }
    // No part holds more than kTextPartBytes of a line.
    if (widest.length() > kTextPartBytes) {
        widest.end = widest.start + kTextPartBytes;
        while (widest.end > widest.start && !is_boundary(text, widest.end)) --widest.end;
    }
    return widest;
}

std::optional<ByteRange> range_in_part(const std::optional<ByteRange>& range, const TextWindow& part) {
    if (!range) return std::nullopt;
    // Range 4000 to 4200 against part 4096 to 8000 meets in 4096 to 4200, which becomes 0 to 104
    // in the part.
    const std::size_t start = std::max(range->start, part.start);
    const std::size_t end = std::min(range->end, part.end);
    if (start >= end) return std::nullopt;
    return ByteRange{start - part.start, end - part.start};
}

WindowStyles clip_to_window(const TextWindow& window, std::vector<HighlightRun> highlights,
                            std::vector<LinkSpan> links) {
    // A run that crosses an edge is dropped, not trimmed: for the window 100 to 200, a run 120 to
    // 150 becomes 20 to 50, while 190 to 210 is lost.
    const auto inside = [&](const ByteRange& r) { return r.start >= window.start && r.end <= window.end; };
    const auto shift = [&](ByteRange& r) {
        r.start -= window.start;
        r.end -= window.start;
    };
    WindowStyles out;
    for (HighlightRun& run : highlights) {
        if (!inside(run.range)) continue;
        shift(run.range);
        out.highlights.push_back(std::move(run));
    }
    for (LinkSpan& link : links) {
        if (!inside(link.range)) continue;
        shift(link.range);
        out.links.push_back(std::move(link));
    }
    return out;
}

std::optional<ByteRange> text_selection_range(const std::optional<TimelineSelection>& selection, std::uint64_t pane,
                                              std::uint64_t message, std::uint64_t segment,
                                              std::size_t window_length) {
    if (!selection || selection->pane != pane) return std::nullopt;
    const TimelinePoint& lo = std::min(selection->anchor, selection->focus);
    const TimelinePoint& hi = std::max(selection->anchor, selection->focus);
    const std::pair here{message, segment};
    const std::pair first{lo.message, lo.segment};
    const std::pair last{hi.message, hi.segment};
    // Pairs compare by message first, so a selection from (2, 1) to (4, 0) takes in (3, 5) but not
    // (2, 0).
    if (here < first || here > last) return std::nullopt;
    // Stored offsets count only in the texts that hold the two ends; a text between them is
    // selected whole. Clamping keeps an offset beyond the window from reaching past its end.
    const std::size_t start = here == first ? std::min<std::uint64_t>(lo.offset, window_length) : 0;
    const std::size_t end = here == last ? std::min<std::uint64_t>(hi.offset, window_length) : window_length;
    if (start >= end) return std::nullopt;
    return ByteRange{start, end};
}

std::vector<ByteRange> search_matches(std::string_view window_text, const TimelineSearch& search) {
    std::vector<ByteRange> matches;
    // selectable_text_key tests the same two flags; the conditions must stay in step, or a cached
    // text could show the wrong matches.
    if (!search.open || search.terminal_mode || window_text.empty()) return matches;
    const std::string query_text = vantorel_core::to_lower(vantorel_core::trim(search.query));
    if (query_text.empty()) return matches;

    std::vector<char32_t> query;
    for (std::size_t at = 0; at < query_text.size();) {
        const auto c = decode_lenient(query_text, at);
        query.push_back(c.code_point);
        at += c.length;
    }
    // The offset is that of the original byte, so a match range stays right even where a lowercase
    // form has another byte length.
    struct Char {
        std::size_t offset;
        char32_t lower;
    };
    std::vector<Char> chars;
    chars.reserve(window_text.size());
    for (std::size_t at = 0; at < window_text.size();) {
        const auto c = decode_lenient(window_text, at);
        chars.push_back({at, vantorel_core::to_lower_char(c.code_point)});
        at += c.length;
    }

    std::size_t i = 0;
    // Adding on the left avoids the unsigned wrap that a subtraction would give for a query longer
    // than the text.
    while (i + query.size() <= chars.size()) {
        bool match = true;
        for (std::size_t k = 0; k < query.size() && match; ++k) match = chars[i + k].lower == query[k];
        if (!match) {
            ++i;
            continue;
        }
        const std::size_t end = i + query.size() < chars.size() ? chars[i + query.size()].offset : window_text.size();
        matches.push_back({chars[i].offset, end});
        // Skipping the whole match keeps the results disjoint, as highlight_list needs: "aa" in
        // "aaaa" matches at 0 and 2, not at 1.
        i += query.size();
    }
    return matches;
}

std::vector<HighlightRun> highlight_list(const WindowStyles& styles, const std::optional<ByteRange>& selection,
                                         const std::vector<ByteRange>& matches) {
    if (selection) return {selection_run(*selection)};

    const vantorel_core::Theme& theme = vantorel_core::current_theme_row();
    std::vector<HighlightRun> runs = styles.highlights;
    // Links are appended after the styled runs, so on an equal start the styled run sorts first
    // and the link is dropped as an overlap.
    for (const LinkSpan& link : styles.links) {
        HighlightRun run;
        run.range = link.range;
        run.color = theme.color(theme_color::kAccent);
        run.underline = Underline{theme.color(theme_color::kAccent), 1.0f, false};
        runs.push_back(run);
    }
    stable_sort_by_start(runs);

    // Overlapping later runs are dropped, not merged.
    std::vector<HighlightRun> kept;
    kept.reserve(runs.size());
    for (HighlightRun& run : runs) {
        if (run.range.empty()) continue;
        if (!kept.empty() && run.range.start < kept.back().range.end) continue;
        kept.push_back(std::move(run));
    }
    if (matches.empty()) return kept;

    // Matches are sorted and disjoint: cut each run around the matches that overlap it.
    std::vector<HighlightRun> out;
    out.reserve(kept.size() + 2 * matches.size());
    for (const HighlightRun& run : kept) {
        // Finds the first match that ends after the run's start; earlier ones cannot touch the
        // run. The search needs match ends in ascending order.
        auto match = std::lower_bound(matches.begin(), matches.end(), run.range.start,
                                      [](const ByteRange& m, std::size_t at) { return m.end <= at; });
        std::size_t at = run.range.start;
        // A run 0 to 20 with matches 5 to 8 and 12 to 14 leaves the pieces 0 to 5, 8 to 12 and 14
        // to 20. A match that reaches past the run's end leaves no last piece.
        for (; match != matches.end() && match->start < run.range.end; ++match) {
            if (match->start > at) {
                HighlightRun part = run;
                part.range = {at, match->start};
                out.push_back(std::move(part));
            }
            at = std::max(at, match->end);
        }
        if (at < run.range.end) {
            HighlightRun part = run;
            part.range = {at, run.range.end};
            out.push_back(std::move(part));
        }
    }
    // Matches go in behind all the pieces, so the list has to be sorted by start again.
    for (const ByteRange& match : matches) out.push_back(selection_run(match));
    stable_sort_by_start(out);
    return out;
}

namespace {

void write_colour(vantorel_core::SipHasher13& hasher, const std::optional<vantorel_core::Rgba>& colour) {
    // The leading flag keeps a missing colour distinct from one whose channels are all zero.
    hasher.write_u8(colour ? 1 : 0);
    if (!colour) return;
    for (std::uint8_t channel : {colour->red, colour->green, colour->blue, colour->alpha}) hasher.write_u8(channel);
}

// Every field of the runs and links, each list ended by its count so two lists never run together.
void write_styles(vantorel_core::SipHasher13& hasher, const WindowStyles& styles) {
    for (const HighlightRun& run : styles.highlights) {
        hasher.write_u64_le(run.range.start);
        hasher.write_u64_le(run.range.end);
        write_colour(hasher, run.color);
        // Shifted by one so that 0 can mean no weight: 400 is written as 401.
        hasher.write_u64_le(run.font_weight ? *run.font_weight + 1u : 0u);
        write_colour(hasher, run.background);
        // The flag written for this colour also tells whether thickness and waviness follow.
        write_colour(hasher, run.underline ? std::optional(run.underline->color) : std::nullopt);
        if (run.underline) {
            hasher.write_u64_le(std::bit_cast<std::uint32_t>(run.underline->thickness));
            hasher.write_u8(run.underline->wavy ? 1 : 0);
        }
        hasher.write_u8(run.monospace ? 1 : 0);
    }
    hasher.write_u64_le(styles.highlights.size());
    for (const LinkSpan& link : styles.links) {
        hasher.write_u64_le(link.range.start);
        hasher.write_u64_le(link.range.end);
        hasher.write(link.url);
        hasher.write_u8(0xFF);
    }
    hasher.write_u64_le(styles.links.size());
}

}  // namespace

std::optional<std::uint64_t> selectable_text_key(std::string_view window_text, const WindowStyles& styles,
                                                 std::string_view theme_id, float font_size,
                                                 const std::optional<ByteRange>& selection,
                                                 const TimelineSearch& search) {
    if (window_text.empty()) return std::nullopt;
    vantorel_core::SipHasher13 hasher;
    hasher.write(window_text);
    // The byte 0xFF does not occur in valid UTF-8, so it marks where one string ends and the next
    // field begins.
    hasher.write_u8(0xFF);
    write_styles(hasher, styles);
    hasher.write(theme_id);
    hasher.write_u8(0xFF);
    const std::uint32_t size_bits = std::bit_cast<std::uint32_t>(font_size);
    for (int i = 0; i < 4; ++i) hasher.write_u8(static_cast<std::uint8_t>(size_bits >> (8 * i)));
    hasher.write_u64_le(selection ? 1 : 0);
    if (selection) {
        hasher.write_u64_le(selection->start);
        hasher.write_u64_le(selection->end);
    }
    const bool searching = search.open && !search.terminal_mode;
    // The query enters the key only while it can produce matches. The matches themselves need no
    // hashing, since they follow from the window text and the query.
    hasher.write_u64_le(searching ? 1 : 0);
    if (searching) {
        hasher.write(vantorel_core::trim(search.query));
        hasher.write_u8(0xFF);
    }
    return hasher.finish();
}

}  // namespace vantorel::conversation
