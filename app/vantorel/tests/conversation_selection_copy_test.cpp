/*
 * Checks what a timeline selection copies. A selection has two points of message, segment and
 * offset, in either order; selected_timeline_text cuts the texts at both ends, takes those between
 * them and joins the pieces with line feeds. Offsets count bytes of the shown text, after markdown
 * is resolved and a long text is cut to its window. The fixture's segment order matters, since the
 * cases address segments by number.
 */
#include "conversation/selection_copy.hpp"

#include <gtest/gtest.h>

namespace vantorel::conversation {
namespace {

using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

constexpr std::uint64_t kUser = kWholeMessageSegment;

// A conversation whose assistant message holds every kind of segment, numbered as the parser numbers them:
// 0 Text, 1 Tool (with output), 2 Table, 3 List, 4 Quote, 5 Alert, 6 Thinking, 7 Code, 8 ToolOutputBlock.
const std::vector<ChatMessage>& fixture() {
    // Built on the first call and kept, so the returned reference stays valid for every test.
    static const std::vector<ChatMessage> messages = {
        {ChatRole::User, "Hello **there**"},
        {ChatRole::Assistant,
         "Intro **text**\n🔧 bash\n⟦tool_out⟧ok⟦/tool_out⟧\n| a | b |\n|---|---|\n| 1 | 2 |\n- **done**\n"
         "  - [x](https://x.io)\n> quoted *\n⚠️ alert\n⟦think⟧hmm⟦/think⟧\n```\ncode here\n```\n"
         "⟦tool_out⟧orphan⟦/tool_out⟧"},
        {ChatRole::User, "bye"},
    };
    return messages;
}

// The table as it is copied: padded cells with a rule below the header. The trailing spaces take
// part in the comparison.
const std::string kGrid = "a   │ b  \n────┼────\n1   │ 2  ";

TEST(SliceAtCharBoundaries, Offsets) {
    const std::string text = "añb";  // "ñ" is bytes 1 and 2
    struct Case {
        std::size_t start, end;
        std::string expected;
    };
    // An offset inside a character moves forward: 2 lies within "ñ" and becomes 3, so 2..4 gives
    // "b" and 0..2 gives "añ". Reversed ranges give nothing, and ends past the text are clamped.
    const std::vector<Case> cases = {
        {0, 4, "añb"}, {2, 4, "b"}, {0, 2, "añ"}, {2, 2, ""}, {2, 3, ""}, {1, 3, "ñ"}, {3, 1, ""}, {9, 9, ""}, {1, 99, "ñb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slice_at_char_boundaries(text, c.start, c.end), c.expected) << c.start << ".." << c.end;
}

TEST(SelectedTimelineText, AcrossEveryKindOfSegment) {
    const ExpandedTexts none;
    struct Case {
        const char* name;
        TimelinePoint from, to;
        std::string expected;
    };
    // Offset 6 of the first message falls before "there" because the asterisks are already gone.
    // Tool, alert, thinking and tool output segments add neither text nor an empty line. A point
    // past the last message selects to the end, so "bye" from 1 gives "ye".
    const std::vector<Case> cases = {
        {"user text to user text", {0, kUser, 6}, {2, kUser, 2},
         "there\nIntro text\n" + kGrid + "\n• done\n  • x\nquoted *\ncode here\nby"},
        {"middle of a text to the middle of the code", {1, 0, 6}, {1, 7, 4},
         "text\n" + kGrid + "\n• done\n  • x\nquoted *\ncode"},
        {"only cards, alerts and thinking", {1, 1, 0}, {1, 1, 99}, ""},
        {"tool output block at the end is left out", {1, 7, 0}, {1, 8, 99}, "code here"},
        {"collapsed", {1, 0, 3}, {1, 0, 3}, ""},
        {"beyond the last message", {2, kUser, 1}, {9, 0, 0}, "ye"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(selected_timeline_text(fixture(), none, {0, c.from, c.to}), c.expected) << c.name;
        EXPECT_EQ(selected_timeline_text(fixture(), none, {0, c.to, c.from}), c.expected) << c.name << " (backwards)";
    }
}

TEST(SelectedTimelineText, OffsetsInsideAMultiByteCharacter) {
    const std::vector<ChatMessage> messages = {{ChatRole::User, "añb"}};
    // Two selections meeting at offset 2 give "ñ" to exactly one of them.
    EXPECT_EQ(selected_timeline_text(messages, {}, {0, {0, kUser, 2}, {0, kUser, 4}}), "b");
    EXPECT_EQ(selected_timeline_text(messages, {}, {0, {0, kUser, 0}, {0, kUser, 2}}), "añ");
}

TEST(SelectedTimelineText, LongTextsFollowTheirWindow) {
    const std::string long_text(20000, 'a');
    // The second message keeps the long one from being last, so its head is the part shown.
    const std::vector<ChatMessage> messages = {{ChatRole::User, long_text}, {ChatRole::User, "z"}};
    const TimelineSelection all_of_first{0, {0, kUser, 0}, {0, kUser, 20000}};
    EXPECT_EQ(selected_timeline_text(messages, {}, all_of_first).size(), 12288u);
    // The expanded set names a text by message and segment, which lifts the limit for that text.
    EXPECT_EQ(selected_timeline_text(messages, {{0, kUser}}, all_of_first).size(), 20000u);
    // As the pane's last message the same offsets address the tail.
    const std::vector<ChatMessage> last = {{ChatRole::User, std::string(7712, 'x') + std::string(12288, 'y')}};
    // The window starts at byte 7712, where the 'y' begin, so offset 0 copies "yyy".
    EXPECT_EQ(selected_timeline_text(last, {}, {0, {0, kUser, 0}, {0, kUser, 3}}), "yyy");
}

TEST(PaneMessageList, ChoosesThePanesList) {
    const std::vector<ChatMessage> active = {{ChatRole::User, "active"}};
    const std::vector<std::vector<ChatMessage>> panes = {{{ChatRole::User, "p0"}}, {{ChatRole::User, "p1"}}};
    // Pane 1 is the active one, so the active list is returned instead of its stored "p1".
    EXPECT_EQ(pane_message_list(active, panes, 1, 1)[0].text, "active");
    EXPECT_EQ(pane_message_list(active, panes, 1, 0)[0].text, "p0");
    // An index past the stored panes gives an empty list.
    EXPECT_TRUE(pane_message_list(active, panes, 1, 5).empty());
}

}  // namespace
}  // namespace vantorel::conversation
