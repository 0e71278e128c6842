/*
 * Checks the helpers that prepare conversation text for a model: recognising image attachments by
 * suffix, measuring a history in bytes, and trimming it to a limit. Trimming removes whole turns
 * from the front of the list it is given and returns how many visible messages went, which can be
 * fewer than the entries removed. The sizes are chosen to fall just at or clearly beyond the
 * default limit.
 */
#include "agent/turn/prompt_text.hpp"

#include <gtest/gtest.h>

namespace agent {
namespace {

TEST(IsImageAttachment, SuffixesCompareWithoutAsciiCase) {
    // The dot is part of the suffix: ".png" passes without a stem while "png" does not. The suffix
    // must also end the path, so "img.jpeg/" fails.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"shot.PNG", true},  {"a.jpg", true},   {"b.JpEg", true},   {"c.gif", true}, {"d.webp", true},
        {".png", true},      {"", false},       {"png", false},     {"a.pn", false}, {"notes.txt", false},
        {"a.png.txt", false}, {"img.jpeg/", false}, {"x.svg", false},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(is_image_attachment(path), expected) << path;
}

TEST(HistoryContentBytes, CountsTextResultsAndCallArguments) {
    AgentMessage call{{ToolUsePart{"c1", "bash", Json{{"command", "ls"}}}}, MessageRole::Assistant};
    AgentMessage result{{ToolResultPart{"c1", "12345", false}}, MessageRole::User};
    std::vector<AgentMessage> messages = {AgentMessage::user_text("abc"), call, result};
    // The sum is 3 + 16 + 5 = 24: the arguments count as compact JSON, and the call id and tool
    // name add nothing.
    EXPECT_EQ(history_content_bytes(messages), 3u + std::string(R"({"command":"ls"})").size() + 5u);
}

TEST(TrimHistory, DropsOldestWholeTurnsUntilUnderTheLimit) {
    // Three user turns of 100000 bytes each (the question and its answer).
    std::vector<AgentMessage> messages;
    for (char turn : {'a', 'b', 'c'}) {
        messages.push_back(AgentMessage::user_text(std::string(50000, turn)));
        messages.push_back(AgentMessage::assistant_text(std::string(50000, turn)));
    }
    ASSERT_EQ(history_content_bytes(messages), 300000u);
    const std::vector<AgentMessage> shared = messages;
    std::vector<AgentMessage> snapshot = shared;
    EXPECT_EQ(trim_history_to_bytes(snapshot), 2u) << "turn a's question and answer";
    ASSERT_EQ(snapshot.size(), 4u);
    // The first kept message is turn b's question, so no answer is left without the question
    // before it.
    EXPECT_EQ(snapshot.front(), shared[2]);
    EXPECT_EQ(history_content_bytes(snapshot), 200000u);
    EXPECT_EQ(shared.size(), 6u);  // the copy it came from is untouched
}

TEST(TrimHistory, ExactLimitPassesAndOneTurnStaysWhateverItsSize) {
    std::vector<AgentMessage> at_limit = {AgentMessage::user_text(std::string(125000, 'a')),
                                          AgentMessage::user_text(std::string(125000, 'b'))};
    // Two turns of 125000 bytes make 250000, which still passes, whereas the 300000 above had to
    // be cut.
    EXPECT_EQ(trim_history_to_bytes(at_limit), 0u);
    EXPECT_EQ(at_limit.size(), 2u);

    // Tool results travel in user messages without text: they do not count as turns.
    std::vector<AgentMessage> one_turn = {
        AgentMessage::user_text(std::string(200000, 'a')),
        AgentMessage{{ToolResultPart{"c1", std::string(200000, 'r'), false}}, MessageRole::User},
        AgentMessage::assistant_text("done")};
    // The history holds 400004 bytes, but its one question starts the newest turn, which is kept
    // even over the limit.
    EXPECT_EQ(trim_history_to_bytes(one_turn), 0u);
    EXPECT_EQ(one_turn.size(), 3u);
}

// A turn that used tools shows as one question and one answer, however many model steps it took; the
// newest turns that fit stay, in order.
TEST(TrimHistory, CountsWhatTheConversationShowsOfTheTurnsItDrops) {
    const AgentMessage call{{TextPart{"looking"}, ToolUsePart{"c1", "glob", Json{{"pattern", "*"}}}},
                            MessageRole::Assistant};
    const AgentMessage result{{ToolResultPart{"c1", std::string(200000, 'r'), false}}, MessageRole::User};
    std::vector<AgentMessage> messages = {AgentMessage::user_text("first"), call, result,
                                          AgentMessage::assistant_text("found it"),
                                          AgentMessage::user_text("second"), AgentMessage::assistant_text(std::string(60000, 's')),
                                          AgentMessage::user_text("third")};
    // The total is 260046 bytes. Dropping the first turn removes four entries and leaves 60011
    // bytes, yet the result is 2: its question and one answer, with the call and its result
    // uncounted.
    EXPECT_EQ(trim_history_to_bytes(messages), 2u);
    EXPECT_EQ(messages, (std::vector<AgentMessage>{AgentMessage::user_text("second"),
                                                   AgentMessage::assistant_text(std::string(60000, 's')),
                                                   AgentMessage::user_text("third")}));
    // The second argument replaces the default limit. "third" alone takes 5 bytes, so the 60006
    // bytes of the second turn go.
    EXPECT_EQ(trim_history_to_bytes(messages, 10), 2u) << "down to the last question";
    EXPECT_EQ(messages, (std::vector<AgentMessage>{AgentMessage::user_text("third")}));
}

}  // namespace
}  // namespace agent
