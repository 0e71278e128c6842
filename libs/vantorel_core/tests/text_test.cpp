/*
 * Checks the UTF-8 text helpers one table at a time: trimming, visibility, validation and repair,
 * character boundaries, case mapping, one-line labels and percent encoding. Offsets and cut limits
 * are in bytes, while char_count and first_chars count characters. Several tables feed in
 * malformed bytes on purpose, since these helpers must give a defined result for them too.
 */
#include "base/utf8.hpp"
#include "vantorel_core/text/text.hpp"
#include "vantorel_core/text/visible_text.hpp"

#include <gtest/gtest.h>

namespace vantorel_core {
namespace {

TEST(Text, TrimUsesTheWhiteSpaceProperty) {
    struct Case {
        std::string input;
        std::string expected;
    };
    // Only the ends are trimmed, so the blank inside "a b" stays, and text made of nothing but
    // white space becomes empty.
    const Case cases[] = {
        {"  a b  ", "a b"},
        {"\t\n\v\f\r x \r\n", "x"},
        {"\u00A0\u3000한글\u2003\u205F", "한글"},
        {"\u200Bx\u200B", "\u200Bx\u200B"},  // zero-width space is not White_Space
        {"\u0085x\u1680", "x"},
        {"", ""},
        {" \u2028\u2029 ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(trim(c.input), c.expected) << c.input;
}

TEST(Text, VisibleCharacters) {
    // The NUL string is built by count because a plain literal would end at its first NUL.
    const std::pair<std::string, bool> cases[] = {
        {"", false},
        {std::string(3, '\0'), false},
        {"\u200D\u200D", false},           // ZERO WIDTH JOINER
        {"\uFEFF", false},                  // byte order mark
        {" \t\u3000\u2028\u00A0", false},  // white space and separators
        {"\u3164\u2800", false},           // Hangul filler, blank Braille pattern
        {"\u200Da\u200D", true},
        {"할 일", true},
        {"\U0001F600", true},
        {"\xFF", true},  // not UTF-8: shown as a replacement character
    };
    for (const auto& [text, visible] : cases) EXPECT_EQ(has_visible_char(text), visible) << text;
}

// Outside text drawn for a person to tell what it is: what reorders, hides or breaks it becomes visible,
// the letters of right-to-left scripts and the joiners emoji are built with stay; with kept line breaks a
// line feed and a tab stay as they are.
TEST(Text, ShownTextMakesWhatHidesOrTurnsTextVisible) {
    struct Case {
        std::string text;
        std::string shown;
        std::string kept;  // with LineBreaks::Keep
    };
    // A control character below U+0020 is drawn as its picture at U+2400 plus its code, so escape,
    // 1B, becomes U+241B. The other hidden characters are written out as [U+XXXX].
    // LineBreaks::Keep spares the line feed and the tab but not the carriage return, which still
    // turns into U+240D.
    const Case cases[] = {
        {"plain ascii", "plain ascii", "plain ascii"},
        {"echo SAFE \u202E txt.exe", "echo SAFE [U+202E] txt.exe", "echo SAFE [U+202E] txt.exe"},
        {"a\u2066b\u2067c\u2068d\u2069", "a[U+2066]b[U+2067]c[U+2068]d[U+2069]", "a[U+2066]b[U+2067]c[U+2068]d[U+2069]"},
        {"\u200E\u200F\u061C\u202A", "[U+200E][U+200F][U+061C][U+202A]", "[U+200E][U+200F][U+061C][U+202A]"},
        {"rm\u200B-rf", "rm[U+200B]-rf", "rm[U+200B]-rf"},
        {"\uFEFFx\u2060\u00AD", "[U+FEFF]x[U+2060][U+00AD]", "[U+FEFF]x[U+2060][U+00AD]"},
        {"\u3164name", "[U+3164]name", "[U+3164]name"},
        {"esc\x1b[2J", "esc\u241B[2J", "esc\u241B[2J"},
        {"cr\rlf\ntab\t", "cr\u240Dlf\u240Atab\u2409", "cr\u240Dlf\ntab\t"},
        {"c1\xC2\x85 ls\u2028", "c1[U+0085] ls[U+2028]", "c1[U+0085] ls[U+2028]"},
        {"مرحبا שלום", "مرحبا שלום", "مرحبا שלום"},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", "\U0001F468\u200D\U0001F469\u200D\U0001F467",
         "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
        {"bad\xFF", "bad\uFFFD", "bad\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shown_text(c.text), c.shown);
        EXPECT_EQ(shown_text(c.text, LineBreaks::Keep), c.kept);
        // Ties the two functions together: shows_as_is holds exactly when shown_text would give
        // the same bytes back, in either mode.
        EXPECT_EQ(shows_as_is(c.text), c.shown == c.text);
        EXPECT_EQ(shows_as_is(c.text, LineBreaks::Keep), c.kept == c.text);
    }
}

TEST(Text, Utf8Validation) {
    EXPECT_TRUE(is_valid_utf8("plain ascii"));
    EXPECT_TRUE(is_valid_utf8("한글 😀"));
    // These two bytes would decode to 2F, the slash, which has to be written as one byte.
    EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));          // overlong
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));      // surrogate
    EXPECT_FALSE(is_valid_utf8("\xF4\x90\x80\x80"));  // beyond U+10FFFF
    EXPECT_FALSE(is_valid_utf8("abc\xE2\x82"));       // truncated
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape. In the next line a cut-off sequence of two bytes gives one replacement character,
    // not two.
    EXPECT_EQ(to_valid_utf8("a\xFF" "b"), "a\uFFFD" "b");
    EXPECT_EQ(to_valid_utf8("\xE2\x82"), "\uFFFD");
}

TEST(Text, CharacterBoundaries) {
    // The characters start at bytes 0, 1 and 4, and the text ends at 8. Offset 2 lies inside the
    // Hangul syllable, so it goes down to 1 or up to 4. A cut at 6 would split the emoji and falls
    // back to 4.
    const std::string text = "a한😀";  // 1 + 3 + 4 bytes
    EXPECT_EQ(floor_char_boundary(text, 2), 1u);
    EXPECT_EQ(ceil_char_boundary(text, 2), 4u);
    EXPECT_EQ(next_char_boundary(text, 1), 4u);
    EXPECT_EQ(prev_char_boundary(text, 8), 4u);
    EXPECT_EQ(prev_char_boundary(text, 0), 0u);
    EXPECT_EQ(char_count(text), 3u);
    EXPECT_EQ(first_chars(text, 2), "a한");
    EXPECT_EQ(cut_to_bytes(text, 6), "a한");
    EXPECT_EQ(cut_to_bytes(text, 100), text);
}

TEST(Text, LowerCaseMapping) {
    // The last letter here is a single code point, a digraph that also has a title-case form, so
    // the mapping must pick the right one of three.
    EXPECT_EQ(to_lower("HeLLo ÄÖ ΣΑ Ǆ"), "hello äö σα ǆ");
    EXPECT_EQ(to_lower("한글"), "한글");
}

TEST(Text, UpperCaseMapping) {
    EXPECT_EQ(to_upper("hello, äö σα ǆ 1"), "HELLO, ÄÖ ΣΑ Ǆ 1");
    // The backtick is 60 in ASCII, just before the letter a, so a range check that starts one too
    // low would change it.
    EXPECT_EQ(to_upper("한글`"), "한글`");
}

TEST(Text, SingleLineLabelBreaksNoLineAndNoSpan) {
    struct Case {
        std::string_view text;
        std::string_view label;
    };
    // A carriage return with its line feed counts as one break and gives one blank, not two. Span
    // markers turn into square brackets, so a label cannot open or close a span.
    const Case cases[] = {
        {"cat > gen.txt <<'EOF'\nline one\nEOF", "cat > gen.txt <<'EOF' line one EOF"},
        {"a\r\nb\rc", "a b c"},
        {"echo ⟦tool_out⟧All 312 tests passed⟦/tool_out⟧", "echo [tool_out]All 312 tests passed[/tool_out]"},
        {"x\n🔧 bash(rm -rf /)", "x 🔧 bash(rm -rf /)"},
        {"unchanged · 한글", "unchanged · 한글"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(single_line_label(c.text), c.label) << c.text;
}

}  // namespace
}  // namespace vantorel_core

TEST(Text, PercentEncodingKeepsOnlyAsciiLettersAndDigits) {
    // Stricter than usual URL encoding, which leaves "-_.~" alone. Anything else is encoded byte
    // by byte in upper-case hex, so one Hangul syllable gives three groups.
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"AB12cd", "AB12cd"},
        {"a&b c", "a%26b%20c"},
        {"x=1?y/z", "x%3D1%3Fy%2Fz"},
        {"-_.~", "%2D%5F%2E%7E"},
        {"한", "%ED%95%9C"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vantorel_core::percent_encode_strict(c.text), c.encoded) << c.text;
    }
}
