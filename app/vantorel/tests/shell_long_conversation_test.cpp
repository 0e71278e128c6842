// Long answers and long conversations through the window's real paths: a built-in turn on the real worker
// against a loopback gateway keeps a 334 KB answer whole in the session file and in the model's next
// request while the timeline shows its tail; a turn whose history no longer fits says how much the model no
// longer sees; the conversation search counts and reaches every hit of a 2,000-message session.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "agent/gateway/gateway_client.hpp"
#include "agent/turn/jobs.hpp"
#include "agent/turn/model_roles.hpp"
#include "agent/turn/turn_services.hpp"
#include "conversation/selectable_text.hpp"
#include "conversation/shown_text.hpp"
#include "engine/prompt_submit.hpp"
#include "engine_test_support.hpp"
#include "gateway_window.hpp"
#include "handlers/sidebar_handlers.hpp"
#include "shell/state_writer.hpp"
#include "shell_key_host.hpp"
#include "state/root_view.hpp"
#include "testing/http_server.hpp"
#include "timeline/segment_view.hpp"
#include "timeline/timeline_item.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace {

namespace ui = platform::ui;
namespace conv = vantorel::conversation;
using namespace std::chrono_literals;
using testing_support::ScriptedResponse;
using vantorel::shell::RootView;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;
using vantorel::testing::Exchange;
using vantorel::testing::GatewayWindow;
using vantorel::testing::request_history;
using vantorel::testing::sse_text;

constexpr const char* kStop = R"(data: {"choices":[{"delta":{},"finish_reason":"stop"}]})";

// A whole answer, streamed in pieces of at most `piece` bytes.
ScriptedResponse streamed_answer(const std::string& text, std::size_t piece = 1 << 20) {
    ScriptedResponse response = ScriptedResponse::streamed();
    for (std::size_t at = 0; at < text.size(); at += piece) response.sse_line(sse_text(text.substr(at, piece)));
    response.sse_line(kStop).sse_line("data: [DONE]");
    return response;
}
// The same, then a call of the read-only glob tool, so the turn asks the gateway again.
ScriptedResponse answer_then_glob(const std::string& text, std::size_t piece) {
    ScriptedResponse response = ScriptedResponse::streamed();
    for (std::size_t at = 0; at < text.size(); at += piece) response.sse_line(sse_text(text.substr(at, piece)));
    response
        .sse_line(R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"id":"call_1","type":"function",)"
                  R"("function":{"name":"glob","arguments":"{\"pattern\":\"*.none\"}"}}]}}]})")
        .sse_line(R"(data: {"choices":[{"delta":{},"finish_reason":"tool_calls"}]})")
        .sse_line("data: [DONE]");
    return response;
}

std::string code_row(int i) {
    return "row_" + std::to_string(i) + " = compute(" + std::to_string(i) + ", 'the arguments of this row')";
}
// 4,000 prose lines, then a python block of 1,000 rows the pane's tail falls into, then closing prose:
// 5,003 lines, 334 KB and more.
std::string long_answer() {
    std::string text;
    for (int i = 1; i <= 4000; ++i)
        text += "Line " + std::to_string(i) + " of the long answer explains one more step of the plan in detail.\n";
    text += "```python\n";
    for (int i = 1; i <= 1000; ++i) text += code_row(i) + "\n";
    text += "```\nClosing prose line.";
    return text;
}

TEST(LongAnswer, IsWholeInTheSessionAndTheNextRequestAndShowsItsTail) {
    GatewayWindow host;
    const std::string answer = long_answer();
    ASSERT_GE(answer.size(), 334'000u);
    host.gateway.enqueue(answer_then_glob(answer, 16'384));
    host.gateway.enqueue(streamed_answer("All done."));
    host.send("write the long report");
    host.settle_turns();
    host.redraw();

    // The model's next request carries the answer as it was given.
    ASSERT_EQ(host.gateway.request_count(), 2u);
    const Exchange second = request_history(host.gateway.requests()[1]);
    ASSERT_GE(second.size(), 2u);
    EXPECT_EQ(second[0], (std::pair<std::string, std::string>{"user", "write the long report"}));
    EXPECT_EQ(second[1].first, "assistant");
    EXPECT_EQ(second[1].second.size(), answer.size());
    EXPECT_TRUE(second[1].second == answer) << "the answer reached the model whole";

    // The window's conversation and the session file hold it whole.
    const RootView& v = host.view();
    ASSERT_EQ(v.messages.size(), 2u);
    EXPECT_EQ(v.messages[1].text.find(answer), 0u);
    EXPECT_NE(v.messages[1].text.find("All done."), std::string::npos);
    const std::vector<ChatMessage> stored = vantorel_core::load_session_messages(host.project(), v.session_label);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].text, v.messages[1].text);

    // The timeline draws the tail: the marker, then code (the block the cut fell into), never the raw fence.
    const std::string marker(vantorel_core::i18n_lookup(v.language, "timeline.cut_marker"));
    EXPECT_EQ(host.seltext(1, 0), marker);
    const std::string code = host.seltext(1, 1);
    EXPECT_EQ(code.find("```"), std::string::npos);
    EXPECT_TRUE(code.ends_with(code_row(1000))) << code.substr(code.size() > 80 ? code.size() - 80 : 0);
    EXPECT_TRUE(host.window->find_text("Line 1 of the long answer").empty());
    EXPECT_TRUE(host.has_id(ui::ElementId("msg-more-top", 1)));

    // "Show earlier" reaches the part the tail leaves out: the whole answer, whose 300 KB paragraph shows
    // its own window until that is asked for whole too.
    host.set([](RootView& v) { v.timeline_list_state.set_scroll_fraction(0); });  // up to the answer's top
    host.window->click({ui::ElementId("msg-more-top", 1)});
    host.redraw();
    EXPECT_FALSE(host.has_id(ui::ElementId("msg-more-top", 1)));
    EXPECT_TRUE(host.seltext(1, 0).ends_with("Line 4000 of the long answer explains one more step of the plan in detail."));
    host.set([](RootView& v) { v.timeline_list_state.set_scroll_fraction(0); });
    host.window->click({ui::ElementId("seg-more-top", conv::selectable_text_number(0, 1, 0))});
    host.redraw();
    EXPECT_TRUE(host.seltext(1, 0).starts_with("Line 1 of the long answer")) << host.seltext(1, 0).substr(0, 80);
    EXPECT_TRUE(host.seltext(1, 1).ends_with(code_row(999) + "\n" + code_row(1000))) << "still code";
}

// The next turn's copy of the history cannot hold the 334 KB answer: the pane says, once, above the new
// answer, how many earlier messages the model no longer sees, and the request holds only what fits.
TEST(LongAnswer, ATurnWhoseHistoryWasCutSaysHowMuchTheModelNoLongerSees) {
    GatewayWindow host;
    const std::string answer = long_answer();
    host.gateway.enqueue(streamed_answer(answer, 65'536));
    host.send("write the long report");
    host.settle_turns();
    host.redraw();

    host.gateway.enqueue(streamed_answer("Short reply."));
    host.send("and now a short one");
    host.settle_turns();
    host.redraw();
    ASSERT_EQ(host.gateway.request_count(), 2u);
    EXPECT_EQ(request_history(host.gateway.requests()[1]),
              (Exchange{{"user", "and now a short one"}}));

    const RootView& v = host.view();
    const std::string notice = vantorel_core::i18n_lookup_with(v.language, "history.trimmed", "2");
    ASSERT_EQ(v.messages.size(), 5u);
    EXPECT_EQ(v.messages[2], (ChatMessage{ChatRole::User, "and now a short one"}));
    EXPECT_EQ(v.messages[3], (ChatMessage{ChatRole::Assistant, notice, vantorel_core::MessageKind::Notice}));
    EXPECT_EQ(v.messages[4], (ChatMessage{ChatRole::Assistant, "Short reply."}));
    EXPECT_TRUE(host.shows_text(notice));

    // A turn whose history fits says nothing.
    host.gateway.enqueue(streamed_answer("Another reply."));
    host.send("one more");
    host.settle_turns();
    host.redraw();
    std::size_t notices = 0;
    for (const ChatMessage& message : host.view().messages) notices += message.text == notice ? 1 : 0;
    EXPECT_EQ(host.view().messages.back(), (ChatMessage{ChatRole::Assistant, "Another reply."}));
    EXPECT_EQ(notices, 1u);
}

// A stored session of 2,000 messages, "needle" in seven answers: the bar counts all seven though the pane
// shows only the last page, and stepping reaches each, loading the older messages as far as the hit; a hit
// that lies only in the part a long answer's tail leaves out shows that answer whole.
TEST(ConversationSearch, CountsAndReachesEveryHitOfALongSession) {
    GatewayWindow host;
    const std::vector<std::size_t> hit_positions = {1, 301, 777, 1201, 1555, 1989, 1999};
    std::vector<ChatMessage> conversation;
    for (std::size_t i = 0; i < 2000; ++i) {
        if (i % 2 == 0) {
            conversation.push_back({ChatRole::User, "question " + std::to_string(i)});
            continue;
        }
        const bool hit = std::find(hit_positions.begin(), hit_positions.end(), i) != hit_positions.end();
        std::string text = "answer " + std::to_string(i) + (hit ? " with a Needle in it" : " without it");
        if (i == 777) text += "\n" + std::string(40'000, 'x') + "\nthe end";  // the hit before the shown tail
        conversation.push_back({ChatRole::Assistant, std::move(text)});
    }
    ASSERT_TRUE(vantorel_core::save_session(host.project(), "long s", conversation).ok());
    host.set([&](RootView& v) {
        vantorel::handlers::open_session_in_active_pane(v, "long s", v.find_or_add_project(host.project()));
    });
    ASSERT_EQ(host.view().older_messages.size(), 1980u);

    host.set([](RootView& v) {
        v.search_open = true;
        v.search_in_terminal = false;
        v.search_query = "needle";
        v.refresh_search_after_edit();
    });
    for (std::size_t step = 0; step < hit_positions.size(); ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(host.element("search-count").text,
                  std::to_string(step + 1) + "/" + std::to_string(hit_positions.size()));
        const RootView& v = host.view();
        const std::optional<std::size_t> shown = conv::highlighted_search_message(v);
        ASSERT_TRUE(shown);
        EXPECT_EQ(*shown + v.older_messages.size(), hit_positions[step]);
        EXPECT_EQ(v.messages[*shown], conversation[hit_positions[step]]);
        EXPECT_TRUE(host.has_id(ui::ElementId("timeline-item", *shown))) << "the hit's row is drawn";
        if (hit_positions[step] == 777) {
            EXPECT_TRUE(v.expanded_texts.contains({*shown, conv::kWholeMessageSegment}));
        }
        host.click("search-next");
        host.redraw();
    }
    EXPECT_EQ(host.element("search-count").text, "1/7") << "on from the last hit wraps to the first";
}

}  // namespace
