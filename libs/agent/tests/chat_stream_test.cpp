/*
 * Feeds ChatStream single lines of server-sent-event text and checks the pieces sent to the
 * TextSink, the assembled ChatReply, the token total and the Next value of feed_line. Most tests
 * go through feed, which builds a fresh stream, stops at Done and then copies the results out; the
 * index test calls feed_line itself because it needs the return value and the error. delta wraps a
 * JSON object into an event with one choice, so that a test spells out just the part that varies.
 */
#include "gateway/chat_stream.hpp"

#include <gtest/gtest.h>

namespace agent {
namespace {

struct Fed {
    std::vector<std::string> sink;
    ChatReply reply;
    std::uint64_t tokens = 0;
    std::size_t lines_read = 0;  // lines fed before the stream said it was done
};

Fed feed(const std::vector<std::string>& lines) {
    Fed fed;
    // The view is copied into a string, because the text behind it need not outlive the call.
    TextSink sink = [&](std::string_view piece) { fed.sink.emplace_back(piece); };
    ChatStream stream(sink);
    for (const auto& line : lines) {
        // Counted before the line is fed, so the line that gives Done is included: a [DONE] in
        // second place makes 2.
        ++fed.lines_read;
        if (stream.feed_line(line) == ChatStream::Next::Done)
            break;
    }
    fed.reply = stream.reply();
    fed.tokens = stream.total_tokens();
    return fed;
}

std::string delta(const std::string& inner) {
    return R"(data: {"choices":[{"delta":)" + inner + "}]}";
}

// One pair of marks frames all the reasoning, and the closing mark goes out just before the first
// visible text. After that "late" reaches neither the sink nor the reply, and the empty strings in
// the last event add no piece.
TEST(ChatStream, ReasoningIsWrappedAndDroppedAfterVisibleText) {
    Fed fed = feed({delta(R"({"reasoning_content":"think "})"), delta(R"({"reasoning_content":"more"})"),
                    delta(R"({"content":"Hello"})"), delta(R"({"reasoning_content":"late"})"),
                    delta(R"({"content":" world"})"), delta(R"({"reasoning_content":"","content":""})")});
    EXPECT_EQ(fed.sink,
              (std::vector<std::string>{"⟦think⟧", "think ", "more", "⟦/think⟧", "Hello", " world"}));
    ASSERT_EQ(fed.reply.content.size(), 1u);
    EXPECT_EQ(std::get<TextPart>(fed.reply.content[0]).text, "Hello world");
    // No event carried a finish_reason, so the stream falls back to EndTurn for a reply that holds
    // only text.
    EXPECT_EQ(fed.reply.stop_reason, (StopReason{StopKind::EndTurn, {}}));
}

// An open span is closed by [DONE], with or without spaces around it, and by a finish_reason.
// Running out of lines does not close it, and neither does the reply() call in feed: the last case
// ends at "r". In the first case the content after [DONE] is not read, so 2 of the 3 lines count.
TEST(ChatStream, DoneAndFinishReasonCloseAnOpenThinkingSpan) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> sink;
        std::size_t lines_read;
    } cases[] = {
        {"done",
         {delta(R"({"reasoning_content":"r"})"), "data:[DONE]", delta(R"({"content":"x"})")},
         {"⟦think⟧", "r", "⟦/think⟧"},
         2},
        {"padded done",
         {delta(R"({"reasoning_content":"r"})"), "data:   [DONE]  "},
         {"⟦think⟧", "r", "⟦/think⟧"},
         2},
        {"finish reason",
         {R"(data: {"choices":[{"delta":{"reasoning_content":"r"},"finish_reason":"stop"}]})"},
         {"⟦think⟧", "r", "⟦/think⟧"},
         1},
        {"end of input leaves it open", {delta(R"({"reasoning_content":"r"})")}, {"⟦think⟧", "r"}, 1},
    };
    for (const auto& c : cases) {
        Fed fed = feed(c.lines);
        EXPECT_EQ(fed.sink, c.sink) << c.name;
        EXPECT_EQ(fed.lines_read, c.lines_read) << c.name;
        EXPECT_TRUE(fed.reply.content.empty()) << c.name;  // reasoning is not part of the reply
    }
}

// Every line but the last lacks something an event needs, from the colon up to a content value
// that is a string. None of them may stop the stream or spoil its state, as the good event at the
// end must still come through.
TEST(ChatStream, LinesThatAreNoEventsArePassedOver) {
    Fed fed = feed({"", ": keep-alive", "event: message", "data", "dat: {}", "data: {not json", "data: []",
                    "data: {\"choices\":[]}", "data: {\"choices\":{\"delta\":{\"content\":\"x\"}}}",
                    R"(data: {"choices":[{"delta":{"content":5}}]})", delta(R"({"content":"ok"})")});
    EXPECT_EQ(fed.sink, std::vector<std::string>{"ok"});
}

// Fragments with the same index are joined: "gr" and "ep" make grep, and the two argument halves
// make {"pattern":"x"}. Arguments can be parsed only once joined, since neither half is valid JSON
// alone. The empty id in the second chunk does not replace c2.
TEST(ChatStream, ToolCallsAreAssembledAcrossChunks) {
    auto call = [](const std::string& inner) { return delta(R"({"tool_calls":[)" + inner + "]}"); };
    Fed fed = feed({
        call(R"({"index":2,"id":"c2","function":{"name":"gr","arguments":"{\"pat"}})"),
        call(R"({"index":2,"id":"","function":{"name":"ep","arguments":"tern\":\"x\"}"}})"),
        call(R"({"function":{"name":"bash","arguments":"not json"}})"),  // no index: entry 0
        call(R"({"index":-1,"id":"c0"})"),                               // not a valid index: entry 0
        R"(data: {"choices":[{"delta":{},"finish_reason":"tool_calls"}],"usage":{"total_tokens":42}})",
    });
    ASSERT_EQ(fed.reply.content.size(), 2u);  // entry 1 stays nameless and is dropped
    // The reply is ordered by index and not by arrival, so entry 0 comes ahead of entry 2. Its
    // arguments "not json" do not parse and become an empty object.
    EXPECT_EQ(std::get<ToolUsePart>(fed.reply.content[0]), (ToolUsePart{"c0", "bash", Json::object()}));
    EXPECT_EQ(std::get<ToolUsePart>(fed.reply.content[1]),
              (ToolUsePart{"c2", "grep", Json{{"pattern", "x"}}}));
    EXPECT_EQ(fed.reply.stop_reason.kind, StopKind::ToolCalls);
    EXPECT_EQ(fed.tokens, 42u);
}

// Values nested deeper than the reader allows are treated as invalid JSON: a deep event is passed over,
// deep tool arguments become an empty object.
TEST(ChatStream, DeepValuesAreTreatedAsInvalidJson) {
    // The brackets balance, so depth is the only reason to refuse this text.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // substr(6) cuts off the six characters of "data: " that delta puts in front, which leaves
    // JSON that can be edited.
    Json arguments_event = Json::parse(delta(R"({"tool_calls":[{"index":0,"id":"c","function":{"name":"f"}}]})"
                                             ).substr(6));
    // Stored as a JSON string, so the event around it stays shallow and parses; the depth shows
    // only when the arguments are parsed on their own.
    arguments_event["choices"][0]["delta"]["tool_calls"][0]["function"]["arguments"] = deep;
    Fed fed = feed({"data: " + vantorel_core::to_compact_json(arguments_event), "data: " + deep, delta(R"({"content":"after"})")});
    // The text stands ahead of the tool call in the reply, although its event came last.
    ASSERT_EQ(fed.reply.content.size(), 2u);
    EXPECT_EQ(std::get<TextPart>(fed.reply.content[0]).text, "after");
    EXPECT_EQ(std::get<ToolUsePart>(fed.reply.content[1]), (ToolUsePart{"c", "f", Json::object()}));
}

// 255 is the highest index accepted, and a larger one makes the line Invalid with an error text,
// unlike -1, which goes to entry 0. The last case is 2^62, which still fits a signed 64-bit
// integer, so it is refused for its size. Each case has its own stream, so an error cannot carry
// over.
TEST(ChatStream, ToolCallIndexIsBounded) {
    auto call = [](const std::string& index) {
        return delta(R"({"tool_calls":[{"index":)" + index + R"(,"function":{"name":"f"}}]})");
    };
    TextSink sink = [](std::string_view) {};
    struct Case {
        std::string index;
        ChatStream::Next next;
    };
    for (const Case& c : {Case{"255", ChatStream::Next::Continue}, Case{"256", ChatStream::Next::Invalid},
                          Case{"20000000", ChatStream::Next::Invalid},
                          Case{"4611686018427387904", ChatStream::Next::Invalid}}) {
        ChatStream stream(sink);
        EXPECT_EQ(stream.feed_line(call(c.index)), c.next) << c.index;
        EXPECT_EQ(stream.error().empty(), c.next == ChatStream::Next::Continue) << c.index;
    }
}

// A finish_reason decides when there is one, even an empty string, which gives Other. Without one
// the reply decides: a tool call gives ToolCalls, plain text EndTurn. The last case shows that a
// later reason replaces an earlier one, and that a finish_reason alone does not return Done, or
// feed would have stopped at "length".
TEST(ChatStream, StopReasons) {
    struct Case {
        std::vector<std::string> lines;
        StopReason expected;
    } cases[] = {
        {{R"(data: {"choices":[{"delta":{},"finish_reason":"stop"}]})"}, {StopKind::EndTurn, {}}},
        {{R"(data: {"choices":[{"delta":{},"finish_reason":"tool_calls"}]})"}, {StopKind::ToolCalls, {}}},
        {{R"(data: {"choices":[{"delta":{},"finish_reason":"length"}]})"}, {StopKind::MaxTokens, {}}},
        {{R"(data: {"choices":[{"delta":{},"finish_reason":""}]})"}, {StopKind::Other, ""}},
        {{R"(data: {"choices":[{"delta":{},"finish_reason":"content_filter"}]})"},
         {StopKind::Other, "content_filter"}},
        {{R"(data: {"choices":[{"delta":{"tool_calls":[{"function":{"name":"ls"}}]}}]})"},
         {StopKind::ToolCalls, {}}},
        {{delta(R"({"content":"hi"})")}, {StopKind::EndTurn, {}}},
        {{R"(data: {"choices":[{"delta":{},"finish_reason":"length"}]})",
          R"(data: {"choices":[{"delta":{},"finish_reason":"stop"}]})"},
         {StopKind::EndTurn, {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(feed(c.lines).reply.stop_reason, c.expected) << c.lines.back();
}

// A later total replaces the earlier one and is not added to it: 10 and then 12 gives 12, not 22.
// The negative number and the string "7" leave the 10 in place. Usage is also read from events
// with no choices.
TEST(ChatStream, UsageTakesTheLastNonNegativeTotal) {
    EXPECT_EQ(feed({R"(data: {"usage":{"total_tokens":10}})", R"(data: {"usage":{"total_tokens":-3}})",
                    R"(data: {"usage":{"total_tokens":"7"}})"})
                  .tokens,
              10u);
    EXPECT_EQ(feed({R"(data: {"usage":{"total_tokens":10}})",
                    R"(data: {"choices":[],"usage":{"total_tokens":12}})"})
                  .tokens,
              12u);
}

}  // namespace
}  // namespace agent
