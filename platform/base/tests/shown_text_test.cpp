#include "base/shown_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorel_core {
namespace {

// Styles over a text's own bytes move with the text as drawn, and a part of the drawn text leads back to
// the bytes it stands for; a replaced character is never split.
TEST(ShownText, OffsetsLeadBothWays) {
    struct Case {
        std::string text;
        std::string shown;
        std::vector<std::size_t> original;  // boundaries of the text
        std::vector<std::size_t> in_shown;  // where they lie in the shown text
    };
    const Case cases[] = {
        {"plain", "plain", {0, 2, 5}, {0, 2, 5}},
        // "a" U+202E (3 bytes) "b": the mark is 8 bytes.
        {"a\u202Eb", "a[U+202E]b", {0, 1, 4, 5}, {0, 1, 9, 10}},
        {"\x1b[1mx", "\u241B[1mx", {0, 1, 5}, {0, 3, 7}},
        {"l\nm", "l\nm", {0, 1, 2, 3}, {0, 1, 2, 3}},
        {"bad\xFFz", "bad\uFFFDz", {0, 3, 4, 5}, {0, 3, 6, 7}},
        {"\u200B\uFEFF", "[U+200B][U+FEFF]", {0, 3, 6}, {0, 8, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ShownText shown(c.text, LineBreaks::Keep);
        EXPECT_EQ(shown.text(), c.shown);
        for (std::size_t i = 0; i < c.original.size(); ++i) {
            EXPECT_EQ(shown.shown_offset(c.original[i]), c.in_shown[i]) << c.original[i];
            EXPECT_EQ(shown.original_offset(c.in_shown[i]), c.original[i]) << c.in_shown[i];
        }
    }
    // Inside a mark: the start of the character it stands for.
    const ShownText marked("a\u202Eb", LineBreaks::Keep);
    EXPECT_EQ(marked.original_offset(4), 1u);
}

// Shown text shows as it is: the marks are visible characters, so a second pass changes nothing.
TEST(ShownText, ASecondPassChangesNothing) {
    for (const std::string text : {"a\u202Eb", "\x1b[2J\n", "x\u2066y\u200Bz\uFEFF", "bad\xFF"}) {
        const std::string once = shown_text(text);
        EXPECT_EQ(shown_text(once), once) << text;
        EXPECT_TRUE(shows_as_is(once)) << text;
    }
}

}  // namespace
}  // namespace vantorel_core
