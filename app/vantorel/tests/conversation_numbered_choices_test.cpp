/*
 * Checks the scanner that finds numbered choices in a list of lines. The scan helper calls
 * numbered_choices_next with one cursor until it returns nothing, and writes each hit as line
 * index, number and title. Lines that are no choice are skipped but still counted.
 */
#include "conversation/numbered_choices.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorel::conversation {
namespace {

std::vector<std::string> scan(const std::vector<std::string_view>& lines) {
    std::vector<std::string> out;
    NumberedChoiceCursor cursor;
    while (auto choice = numbered_choices_next(lines, cursor))
        out.push_back(std::to_string(choice->line) + " " + choice->number + " " + choice->title);
    // The scan has to end behind the last line, also when the trailing lines hold no choice.
    EXPECT_EQ(cursor.line, lines.size());
    return out;
}

TEST(NumberedChoices, Lines) {
    struct Case {
        const char* name;
        std::vector<std::string_view> lines;
        std::vector<std::string> expected;
    };
    const std::string long_line = "9. " + std::string(60, 'x');
    // 14 + 14 + 14 + 10 = 52 syllables, four more than a title may hold.
    const std::string korean_title = std::string("1. ") + "가나다라마바사아자차카타파하" "가나다라마바사아자차카타파하"
                                     "가나다라마바사아자차카타파하" "가나다라마바사아자차";
    // Bullets, an opening parenthesis and leading asterisks are dropped, but a closing "**" stays
    // in the title, hence "Second**". One or two digits count as a number, three do not.
    const std::vector<Case> cases = {
        {"three forms in a row", {"1. First", "2) **Second**", "- 3. Third"},
         {"0 1 First", "1 2 Second**", "2 3 Third"}},
        {"parenthesis before the number", {"(4) Fourth"}, {"0 4 Fourth"}},
        {"positions count skipped lines", {"intro", "", "12. Twelve", "• * 7) Seven"}, {"2 12 Twelve", "3 7 Seven"}},
        {"three digits", {"123. no"}, {}},
        {"letter before the marker", {"a. no", "1a. no"}, {}},
        {"version number in prose", {"Use version 1.2.3 now", "v1. x"}, {}},
        {"number and marker only", {"3.", "4) **"}, {}},
        {"white space trimmed", {"\t 5. spaced out  "}, {"0 5 spaced out"}},
        {"title cut to 48 characters", {long_line}, {"0 9 " + std::string(48, 'x')}},
    };
    for (const Case& c : cases) EXPECT_EQ(scan(c.lines), c.expected) << c.name;

    // The cut counts characters, not bytes.
    const std::vector<std::string_view> korean = {korean_title};
    NumberedChoiceCursor cursor;
    auto choice = numbered_choices_next(korean, cursor);
    // The title is read through this value next, so an empty result has to stop the test here.
    ASSERT_TRUE(choice);
    // Each of these syllables takes three bytes in UTF-8, so 48 characters are 144 bytes. A cut at
    // 48 bytes would leave 16 syllables.
    EXPECT_EQ(choice->title.size(), 48u * 3);
}

}  // namespace
}  // namespace vantorel::conversation
