/*
 * Exercises the steps between a message's text and what is drawn and selected of it: picking the
 * shown window, splitting it into parts, moving styles and selection into that window, merging
 * highlights, finding matches and computing a key for the result. Ranges are half-open byte
 * ranges, and results for a window or part count from its start, not from the start of the text.
 * The WindowStyles that clip_to_window returns are the same type that highlight_list and
 * selectable_text_key take. The tests share only the three small helpers at the top and no mutable
 * state, so they run in any order.
 */
#include "conversation/selectable_text.hpp"

#include <gtest/gtest.h>

#include "styled_dump.hpp"

namespace vantorel::conversation {
namespace {

using testing::dump_run;

// Joins the dumps with single spaces, so one string compares order, ranges and styles at once. An
// empty list gives an empty string, which is how the tables below state that no run is left.
std::string dump_runs(const std::vector<HighlightRun>& runs) {
    std::string out;
    for (const HighlightRun& run : runs) out += (out.empty() ? "" : " ") + dump_run(run);
    return out;
}

HighlightRun bold(std::size_t start, std::size_t end) {
    HighlightRun run;
    run.range = {start, end};
    run.font_weight = kBoldWeight;
    return run;
}

// Reads the colour from the theme current at the call, and leaves the weight unset. The expected
// dumps show this run as c6 and a bold() run as w700, so a failure tells which of two overlapping
// runs was kept.
HighlightRun colored(std::size_t start, std::size_t end) {
    HighlightRun run;
    run.range = {start, end};
    run.color = vantorel_core::current_theme_row().color(theme_color::kPrimaryText);
    return run;
}

// The limit is inclusive: 12288 bytes are shown whole, and one byte more cuts the text. An earlier
// message then keeps its head and the last message its tail, while an expanded text ignores the
// limit. A cut inside a character moves inward, so a window may be a byte short of the limit but
// not over it.
TEST(ChooseTextWindow, HeadTailAndWhole) {
    const std::string ascii_12288(12288, 'a');
    const std::string ascii_12289(12289, 'a');
    // As the last message this text starts at 20000 - 12288 = 7712.
    const std::string ascii_20000(20000, 'a');
    // "é" over bytes 12287 and 12288: the head ends before it.
    const std::string straddles_head = std::string(12287, 'a') + "é" + "b";
    // "é" over bytes 1 and 2 with the tail starting at byte 2: the tail starts after it.
    const std::string straddles_tail = "x" + std::string("é") + std::string(12287, 'a');
    const std::string empty;
    struct Case {
        const char* name;
        // A reference, so every text needs a named string that outlives the table. A literal in a
        // row would bind to a temporary that is gone before the loop reads it.
        const std::string& text;
        bool expanded;
        bool last;
        TextWindow expected;
    };
    const std::vector<Case> cases = {
        {"12288 bytes shown whole", ascii_12288, false, false, {0, 12288}},
        {"12289 bytes, earlier message", ascii_12289, false, false, {0, 12288}},
        {"12289 bytes, last message", ascii_12289, false, true, {1, 12289}},
        {"straddling character, head", straddles_head, false, false, {0, 12287}},
        {"straddling character, tail", straddles_tail, false, true, {3, 12290}},
        {"20000 bytes, earlier message", ascii_20000, false, false, {0, 12288}},
        {"20000 bytes, last message", ascii_20000, false, true, {7712, 20000}},
        {"expanded text", ascii_20000, true, true, {0, 20000}},
        {"empty", empty, false, true, {0, 0}},
    };
    for (const Case& c : cases) {
        const TextWindow w = choose_text_window(c.text, c.expanded, c.last);
        EXPECT_EQ(w, c.expected) << c.name << ": " << w.start << ".." << w.end;
    }
    // The button figures of the 20000-byte text: 7 KiB hidden either way.
    EXPECT_EQ((20000 - 12288) / 1024, 7);
}

// A long shown text is drawn in parts: they follow each other from its start to its end, none longer than
// the part size, each ending behind a line feed where the text has lines, behind a space where it has words,
// and between two characters in one long word.
TEST(TextParts, CoverTheTextAndEndWhereALineOrWordEnds) {
    std::string lines, words, word;
    for (int i = 0; lines.size() < 50'000; ++i) lines += "line " + std::to_string(i) + " of the long text\n";
    for (int i = 0; words.size() < 50'000; ++i) words += "word" + std::to_string(i) + " ";
    // Each "가" takes three bytes in UTF-8, so the loop stops at 50001 bytes, with no space or line
    // feed to split at.
    for (int i = 0; word.size() < 50'000; ++i) word += "가";
    struct Case {
        const char* name;
        std::string text;
        char ends_behind;  // the last byte of every part but the last; 0: a character boundary only
    };
    // The row that begins with 9000 'x' expects no fixed last byte: that line is longer than a
    // part, so some parts must end in the middle of it.
    const std::vector<Case> cases = {
        {"lines", lines, '\n'}, {"words", words, ' '}, {"one word of three-byte characters", word, 0},
        {"a short text", "one part", 0}, {"lines of one long line each", std::string(9000, 'x') + "\n" + lines, 0},
    };
    for (const Case& c : cases) {
        const std::vector<TextWindow> parts = text_parts(c.text);
        // Stops the test here, since front() and back() on an empty vector are undefined.
        ASSERT_FALSE(parts.empty()) << c.name;
        EXPECT_EQ(parts.front().start, 0u) << c.name;
        EXPECT_EQ(parts.back().end, c.text.size()) << c.name;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_GT(parts[i].length(), 0u) << c.name << " part " << i;
            EXPECT_LE(parts[i].length(), kTextPartBytes) << c.name << " part " << i;
            // The last part has no follower, and its end is the size of the text, so there is no
            // next byte to examine below.
            if (i + 1 == parts.size()) continue;
            EXPECT_EQ(parts[i].end, parts[i + 1].start) << c.name << " part " << i;
            // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80 for
            // them. The byte right after a cut must not be one, or the cut has split a character.
            EXPECT_NE(static_cast<unsigned char>(c.text[parts[i].end]) & 0xC0, 0x80u) << c.name << " part " << i;
            if (c.ends_behind != 0) {
                // The separator belongs to the part it ends, not to the start of the next one.
                EXPECT_EQ(c.text[parts[i].end - 1], c.ends_behind) << c.name << " part " << i;
            }
        }
    }
    EXPECT_EQ(text_parts("one part").size(), 1u);
}

// Counted in characters, not bytes; no more of one line than a part holds.
TEST(WidestLine, TheLineOfTheMostCharacters) {
    // The line feed at byte 7 is not part of the line.
    EXPECT_EQ(widest_line("ab\nabcd\nabc"), (TextWindow{3, 7}));
    // Bytes would choose the first line, six against three; characters choose the second, three
    // against two.
    EXPECT_EQ(widest_line("가가\nabc"), (TextWindow{7, 10}));
    EXPECT_EQ(widest_line("abc"), (TextWindow{0, 3}));
    // The long line starts at byte 2 and holds 5000 bytes, yet the result stops one part size
    // after its start.
    EXPECT_EQ(widest_line("a\n" + std::string(5000, 'x')), (TextWindow{2, 2 + kTextPartBytes}));
}

// The range is cut to the part and then shifted by the part's start: 50..150 becomes 100..150 and
// then 0..50.
TEST(RangeInPart, ThePartOfARangeInsideAPart) {
    const TextWindow part{100, 200};
    EXPECT_EQ(range_in_part(ByteRange{50, 150}, part), (ByteRange{0, 50}));
    EXPECT_EQ(range_in_part(ByteRange{120, 130}, part), (ByteRange{20, 30}));
    EXPECT_EQ(range_in_part(ByteRange{150, 400}, part), (ByteRange{50, 100}));
    // Ranges are half-open, so one that ends where the part starts, or starts where it ends,
    // shares no byte with it. The result is then nullopt and not an empty range.
    EXPECT_EQ(range_in_part(ByteRange{0, 100}, part), std::nullopt);
    EXPECT_EQ(range_in_part(ByteRange{200, 300}, part), std::nullopt);
    EXPECT_EQ(range_in_part(std::nullopt, part), std::nullopt);
}

// Unlike range_in_part, nothing is trimmed here: a run or link is kept whole and shifted, or
// dropped.
TEST(ClipToWindow, RunsAndLinksCrossingAnEdgeAreDropped) {
    const TextWindow window{100, 200};
    // 100..150 lies inside and becomes 0..50. The runs over 90..110, 190..210 and 0..300 reach
    // past an edge and go. The empty run at 200 does not cross the edge, so it stays as 100..100;
    // highlight_list drops empty runs later.
    std::vector<HighlightRun> runs = {bold(100, 150), bold(90, 110), bold(190, 210), bold(200, 200), bold(0, 300)};
    std::vector<LinkSpan> links = {{{120, 130}, "https://in.io"}, {{195, 205}, "https://out.io"}};
    const WindowStyles clipped = clip_to_window(window, runs, links);
    EXPECT_EQ(dump_runs(clipped.highlights), "[0,50) w700 [100,100) w700");
    ASSERT_EQ(clipped.links.size(), 1u);
    EXPECT_EQ(clipped.links[0], (LinkSpan{{20, 30}, "https://in.io"}));
}

TEST(TextSelectionRange, PartOfTheSelectionInOneText) {
    // A point is message, segment and offset, compared in that order. This selection runs from
    // byte 5 of segment 1 in message 3 to byte 4 of segment 0 in message 5.
    const TimelineSelection forward{0, {3, 1, 5}, {5, 0, 4}};
    // Anchor and focus change places, so each case also proves that the dragging direction does
    // not matter.
    const TimelineSelection backward{0, forward.focus, forward.anchor};
    struct Case {
        const char* name;
        std::uint64_t pane, message, segment;
        std::size_t window;
        std::optional<ByteRange> expected;
    };
    // A text holding the start is selected from there to its window's end, one in between fully,
    // and one holding the end up to that offset. Offsets are checked against the window: start 5
    // in a window of 4 selects nothing, and end 4 in a window of 2 becomes 2.
    const std::vector<Case> cases = {
        {"start text", 0, 3, 1, 10, ByteRange{5, 10}},
        {"text in between", 0, 4, 7, 20, ByteRange{0, 20}},
        {"user message in between", 0, 4, kWholeMessageSegment, 20, ByteRange{0, 20}},
        {"end text", 0, 5, 0, 10, ByteRange{0, 4}},
        {"before the start", 0, 3, 0, 10, std::nullopt},
        {"after the end", 0, 5, 1, 10, std::nullopt},
        {"other pane", 1, 4, 0, 10, std::nullopt},
        {"start offset past the window", 0, 3, 1, 4, std::nullopt},
        {"end offset clamped", 0, 5, 0, 2, ByteRange{0, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_selection_range(forward, c.pane, c.message, c.segment, c.window), c.expected) << c.name;
        EXPECT_EQ(text_selection_range(backward, c.pane, c.message, c.segment, c.window), c.expected)
            << c.name << " (backwards)";
    }
    // Equal ends give nullopt rather than an empty range.
    const TimelineSelection collapsed{0, {3, 1, 5}, {3, 1, 5}};
    EXPECT_EQ(text_selection_range(collapsed, 0, 3, 1, 10), std::nullopt);
    EXPECT_EQ(text_selection_range(std::nullopt, 0, 3, 1, 10), std::nullopt);
}

// A selection silences runs, links and matches alike. Without one, matches cut whatever lies
// beneath them, and among runs and links the earlier start wins, then the run before the link. The
// result is sorted and free of overlaps.
TEST(HighlightList, OrderOverlapsSelectionAndMatches) {
    struct Case {
        const char* name;
        WindowStyles styles;
        std::optional<ByteRange> selection;
        std::vector<ByteRange> matches;
        std::string expected;
    };
    // In the row with cut runs, match 3..5 splits the bold 0..10, and match 8..13 takes its end
    // and the first byte of the coloured 12..14. What stays is 0..3, 5..8 and 13..14.
    const std::vector<Case> cases = {
        {"two runs with the same start: the first wins", {{bold(0, 5), colored(0, 3)}, {}}, {}, {}, "[0,5) w700"},
        {"a run starting inside a kept one is dropped", {{bold(0, 5), colored(3, 8), bold(5, 6)}, {}}, {}, {},
         "[0,5) w700 [5,6) w700"},
        {"sorted by start", {{bold(6, 8), colored(0, 2)}, {}}, {}, {}, "[0,2) c6 [6,8) w700"},
        {"empty runs vanish", {{bold(2, 2)}, {}}, {}, {}, ""},
        {"styled run before a link at the same start", {{bold(0, 4)}, {{{0, 4}, "https://a.io"}, {{6, 9}, "https://b.io"}}},
         {}, {}, "[0,4) w700 [6,9) c14 u14"},
        {"selection replaces the others", {{bold(0, 4)}, {{{6, 9}, "https://b.io"}}}, ByteRange{2, 7}, {{0, 1}},
         "[2,7) c15 bg14"},
        {"matches cut runs and sit on top", {{bold(0, 10), colored(12, 14)}, {}}, {}, {{3, 5}, {8, 13}},
         "[0,3) w700 [3,5) c15 bg14 [5,8) w700 [8,13) c15 bg14 [13,14) c6"},
        {"match covering a whole run", {{bold(2, 4)}, {}}, {}, {{0, 6}}, "[0,6) c15 bg14"},
    };
    for (const Case& c : cases) EXPECT_EQ(dump_runs(highlight_list(c.styles, c.selection, c.matches)), c.expected) << c.name;
}

TEST(SearchMatches, CaseInsensitiveAndNonOverlapping) {
    struct Case {
        const char* name;
        std::string text;
        // The first flag is whether the search is open, the second whether it is in terminal mode;
        // either can rule out matches.
        TimelineSearch search;
        std::vector<ByteRange> expected;
    };
    // Ranges index the original text, not a lowercased copy: "İ" takes two bytes, so the one-byte
    // query "i" yields 0..2. Scanning goes on behind a match, so "aaa" has no second "aa" at byte
    // 1. Trimming touches only the ends of the query.
    const std::vector<Case> cases = {
        {"capitals in text and query", "Hello HELLO hello", {true, false, "HeLLo"}, {{0, 5}, {6, 11}, {12, 17}}},
        {"capital I with dot above", "İstanbul", {true, false, "i"}, {{0, 2}}},
        {"aa in aaa matches once", "aaa", {true, false, "aa"}, {{0, 2}}},
        {"match reaching the end", "xab", {true, false, "ab"}, {{1, 3}}},
        {"query trimmed", "a b ab", {true, false, "  ab \n"}, {{4, 6}}},
        {"multi-byte characters", "ÄÖü äöÜ", {true, false, "äöü"}, {{0, 6}, {7, 13}}},
        {"terminal mode", "abc", {true, true, "a"}, {}},
        {"search closed", "abc", {false, false, "a"}, {}},
        {"blank query", "abc", {true, false, " \t"}, {}},
        {"empty text", "", {true, false, "a"}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(search_matches(c.text, c.search), c.expected) << c.name;
}

TEST(SelectableTextKey, ChangesWithEachInputOnly) {
    const TimelineSearch closed{false, false, "q"};
    const TimelineSearch open{true, false, "q"};
    const auto key = [](std::string_view text, std::string_view theme, float size, std::optional<ByteRange> sel,
                        const TimelineSearch& search) {
        return selectable_text_key(text, WindowStyles{}, theme, size, sel, search);
    };
    const auto base = key("text", "dark", 14.0f, std::nullopt, closed);
    // Without a key here, the equality checks below could pass by comparing nullopt with nullopt.
    ASSERT_TRUE(base);
    EXPECT_EQ(key("text", "dark", 14.0f, std::nullopt, closed), base);
    // A closed or terminal search does not enter the key, whatever its query.
    EXPECT_EQ(key("text", "dark", 14.0f, std::nullopt, TimelineSearch{false, false, "other"}), base);
    EXPECT_EQ(key("text", "dark", 14.0f, std::nullopt, TimelineSearch{true, true, "other"}), base);

    // Each row changes one input, except the last: "textd" with "ark" joins to the same bytes as
    // "text" with "dark", so the key must mark where one field ends.
    const std::vector<std::pair<const char*, std::optional<std::uint64_t>>> changed = {
        {"text", key("texT", "dark", 14.0f, std::nullopt, closed)},
        {"theme", key("text", "light", 14.0f, std::nullopt, closed)},
        {"font size", key("text", "dark", 15.0f, std::nullopt, closed)},
        {"selection present", key("text", "dark", 14.0f, ByteRange{0, 2}, closed)},
        {"search open", key("text", "dark", 14.0f, std::nullopt, open)},
        {"text and theme run together", key("textd", "ark", 14.0f, std::nullopt, closed)},
    };
    for (const auto& [name, k] : changed) EXPECT_NE(k, base) << name;

    const auto selected = key("text", "dark", 14.0f, ByteRange{0, 2}, closed);
    EXPECT_NE(key("text", "dark", 14.0f, ByteRange{1, 2}, closed), selected) << "selection start";
    EXPECT_NE(key("text", "dark", 14.0f, ByteRange{0, 3}, closed), selected) << "selection end";
    const auto searching = key("text", "dark", 14.0f, std::nullopt, open);
    // Matching ignores case, but the key does not, so "q" and "Q" get different keys.
    EXPECT_NE(key("text", "dark", 14.0f, std::nullopt, TimelineSearch{true, false, "Q"}), searching) << "query case";
    EXPECT_EQ(key("text", "dark", 14.0f, std::nullopt, TimelineSearch{true, false, " q "}), searching)
        << "query is trimmed";
    EXPECT_NE(key("text", "dark", 14.0f, std::nullopt, TimelineSearch{true, false, ""}), base) << "empty query, open";

    // An empty text gets no key at all.
    EXPECT_EQ(key("", "dark", 14.0f, std::nullopt, closed), std::nullopt);
}

// The same words styled otherwise (a link in one text, a code span or plain words in another) are laid out
// apart: one shared element would draw one text with the other's underline or face.
TEST(SelectableTextKey, TextsOfTheSameWordsInOtherStylesGetOtherKeys) {
    const TimelineSearch closed{false, false, ""};
    HighlightRun accent;
    accent.range = {0, 4};
    accent.color = vantorel_core::Rgba{10, 20, 30, 255};
    HighlightRun link_underline = accent;
    link_underline.underline = Underline{vantorel_core::Rgba{10, 20, 30, 255}, 1.0f, false};
    HighlightRun code = accent;
    code.monospace = true;
    HighlightRun bold = accent;
    bold.font_weight = kBoldWeight;
    HighlightRun shifted = accent;
    shifted.range = {1, 4};
    HighlightRun washed = accent;
    washed.background = vantorel_core::Rgba{1, 2, 3, 255};
    const LinkSpan link{{0, 4}, "https://example.com/a"};
    const LinkSpan other_link{{0, 4}, "https://example.com/b"};
    // Each run variant changes one field of accent, so two equal keys point to the field that was
    // left out. The list of two identical runs checks that repeated runs count as well.
    const std::vector<std::pair<const char*, WindowStyles>> styles = {
        {"plain", {}},
        {"accent run", {{accent}, {}}},
        {"underlined run", {{link_underline}, {}}},
        {"code run", {{code}, {}}},
        {"bold run", {{bold}, {}}},
        {"run over other bytes", {{shifted}, {}}},
        {"run with a background", {{washed}, {}}},
        {"link", {{}, {link}}},
        {"link to elsewhere", {{}, {other_link}}},
        {"run and link", {{accent}, {link}}},
        {"two runs", {{accent, accent}, {}}},
    };
    std::vector<std::uint64_t> keys;
    for (const auto& [name, style] : styles) {
        const auto k = selectable_text_key("text", style, "dark", 14.0f, std::nullopt, closed);
        ASSERT_TRUE(k) << name;
        EXPECT_EQ(selectable_text_key("text", style, "dark", 14.0f, std::nullopt, closed), k) << name;
        // Comparing with all earlier keys covers each pair once. keys[i] belongs to styles[i]
        // because a missing key ends the test before anything is appended.
        for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_NE(*k, keys[i]) << name << " vs " << styles[i].first;
        keys.push_back(*k);
    }
}

}  // namespace
}  // namespace vantorel::conversation
