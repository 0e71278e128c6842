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
#include "conversation/message_parser.hpp"
#include "conversation/shown_text.hpp"
#include "conversation/table_grid.hpp"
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

ui::ElementId seltext_id(std::uint64_t message, std::uint64_t segment) {
    return ui::ElementId("seltext", conv::selectable_text_number(0, message, segment));
}

// What a frame shows of segment `segment` of message `message` of the active pane, at the text's top and at
// its end: a long text shown whole lists its parts in a box of its own, which is scrolled to each end.
struct ShownEnds {
    std::string top, bottom;
};
ShownEnds shown_ends(GatewayWindow& host, std::uint64_t message, std::uint64_t segment) {
    const auto scroll = [&](bool to_end) {
        host.set([&](RootView& v) {
            const auto list = v.text_part_lists.find({0, message, segment});
            if (list == v.text_part_lists.end()) return;
            if (to_end)
                list->second.state.scroll_to_end();
            else
                list->second.state.set_scroll_fraction(0);
        });
        host.redraw();
    };
    ShownEnds ends;
    scroll(false);
    ends.top = host.seltext(message, segment);
    scroll(true);
    ends.bottom = host.seltext(message, segment);
    return ends;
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

    // "Show earlier" reaches the part the tail leaves out: the whole answer, every segment of it whole, with
    // no second button to click.
    host.set([](RootView& v) { v.timeline_list_state.set_scroll_fraction(0); });  // up to the answer's top
    host.window->click({ui::ElementId("msg-more-top", 1)});
    host.redraw();
    EXPECT_FALSE(host.has_id(ui::ElementId("msg-more-top", 1)));
    EXPECT_FALSE(host.has_id(ui::ElementId("seg-more-top", conv::selectable_text_number(0, 1, 0))));
    const ShownEnds prose = shown_ends(host, 1, 0);
    EXPECT_TRUE(prose.top.starts_with("Line 1 of the long answer")) << prose.top.substr(0, 80);
    EXPECT_TRUE(prose.bottom.ends_with("Line 4000 of the long answer explains one more step of the plan in detail."));
    EXPECT_TRUE(shown_ends(host, 1, 1).bottom.ends_with(code_row(999) + "\n" + code_row(1000))) << "still code";
}

// The long answers users meet, each sent by the gateway and drawn as the pane's last message. Cut to its
// tail, every copy button copies its block of the whole answer; one click on the message's "Show earlier"
// shows every segment whole, from its first line to its last, with no button of its own left.
struct LongBlock {
    std::string copy_button;  // the name of the block's copy button
    std::string whole;        // what the button copies: the block in the whole answer
    std::string first, last;  // the block's first and last shown words
};
struct LongCase {
    std::string name;
    std::string answer;
    std::vector<LongBlock> blocks;
};

std::vector<LongCase> long_cases() {
    std::vector<LongCase> cases;
    {
        // One line far wider than the pane, which the block scrolls sideways to.
        std::string rows = "    const auto wide = call(" + std::string(400, 'w') + ");\n";
        for (int i = 0; rows.size() < (2u << 20); ++i)
            rows += "    const auto value_" + std::to_string(i) + " = table.lookup(key_" + std::to_string(i) + ");\n";
        const std::string last = rows.substr(rows.rfind("    const auto", rows.size() - 2));
        rows.pop_back();
        cases.push_back({"a 2 MB code fence never closed", "The whole generated file:\n\n```cpp\n" + rows,
                         {{"code-copy", rows, "const auto wide = call(www",
                           last.substr(4, last.size() - 5)}}});
    }
    {
        std::string table = "| id | name | state |\n|---|---|---|\n";
        for (int i = 0; i < 40000; ++i) table += "| " + std::to_string(i) + " | item " + std::to_string(i) + " | ok |\n";
        const auto parsed = conv::parse_segments(table);
        const auto& grid = std::get<conv::segment::Table>(parsed.at(0));
        cases.push_back({"a 40,000-row table", "Here is the table:\n\n" + table,
                         {{"tbl-copy", conv::render_table_segment(grid.header, grid.rows), "item 0 ", "item 39999 "}}});
    }
    {
        std::string paragraph;
        for (int i = 0; paragraph.size() < 500u * 1024; ++i)
            paragraph += "Sentence " + std::to_string(i) + " of one long paragraph goes on without a break. ";
        paragraph.pop_back();
        const std::string last = paragraph.substr(paragraph.rfind("Sentence "));
        cases.push_back({"a 500 KB paragraph", paragraph, {{"seg-copy", paragraph, "Sentence 0 of", last}}});
    }
    {
        std::string thinking;
        for (int i = 0; thinking.size() < 73u * 1024; ++i)
            thinking += "Thought " + std::to_string(i) + ": weigh the next command before running it.\n";
        thinking.pop_back();
        std::string answer = "⟦think⟧" + thinking + "⟦/think⟧\n";
        for (int c = 0; c < 3; ++c)
            answer += "🔧 bash · make step" + std::to_string(c) + "\n⟦tool_out⟧step " + std::to_string(c) + " done⟦/tool_out⟧\n";
        std::string prose;
        while (prose.size() < 4096) prose += "The commands found what the plan needed. ";
        prose.pop_back();
        answer += prose;
        const std::string last_thought = thinking.substr(thinking.rfind("Thought "));
        cases.push_back({"73 KB of thinking, three commands and their outputs, 4 KB of text",
                         answer,
                         {{"think-copy", thinking, "Thought 0:", last_thought},
                          {"tool-copy", "🔧 bash · make step2\nstep 2 done", "", ""},
                          {"seg-copy", prose, "The commands found", "what the plan needed."}}});
    }
    return cases;
}

// The segment index of the copy button `name` in message `message` of the active pane as drawn; the last
// one of that name when there are several.
std::optional<std::uint64_t> copy_button_segment(GatewayWindow& host, std::uint64_t message, const std::string& name) {
    std::optional<std::uint64_t> found;
    for (std::uint64_t segment = 0; segment < 64; ++segment)
        if (host.has_id(ui::ElementId(name.c_str(), conv::segment_number(message, segment)))) found = segment;
    return found;
}

TEST(LongAnswer, EveryCopyButtonCopiesItsWholeBlockAndShowEarlierShowsEverySegmentWhole) {
    for (const LongCase& c : long_cases()) {
        SCOPED_TRACE(c.name);
        GatewayWindow host;
        host.gateway.enqueue(streamed_answer(c.answer));
        host.send("send the long answer");
        host.settle_turns();
        host.redraw();
        ASSERT_EQ(host.view().messages.size(), 2u);
        ASSERT_EQ(host.view().messages[1].text, c.answer);
        ASSERT_TRUE(host.has_id(ui::ElementId("msg-more-top", 1))) << "drawn as its tail";

        const auto copy_each_block = [&](const char* when) {
            for (const LongBlock& block : c.blocks) {
                SCOPED_TRACE(std::string(when) + ": " + block.copy_button);
                const std::optional<std::uint64_t> segment = copy_button_segment(host, 1, block.copy_button);
                ASSERT_TRUE(segment);
                const ui::ElementId button(block.copy_button.c_str(), conv::segment_number(1, *segment));
                // The timeline is scrolled to the button, as a user scrolls to the block's top.
                for (int tries = 0; tries < 4; ++tries) {
                    const float top = host.window->element({button}).bounds.origin.y;
                    if (top >= 100 && top < 400) break;
                    host.set([&](RootView& v) { v.timeline_list_state.scroll_by(top - 200); });
                }
                host.base.backend().fake_services().clipboard = "before";
                host.window->click({button});
                const std::optional<std::string> copied = host.base.backend().fake_services().clipboard;
                ASSERT_TRUE(copied);
                EXPECT_EQ(copied->size(), block.whole.size());
                EXPECT_TRUE(*copied == block.whole) << copied->substr(0, 120);
            }
        };
        copy_each_block("cut to its tail");

        host.set([](RootView& v) { v.timeline_list_state.set_scroll_fraction(0); });
        host.window->click({ui::ElementId("msg-more-top", 1)});
        host.redraw();
        EXPECT_FALSE(host.has_id(ui::ElementId("msg-more-top", 1)));
        for (std::uint64_t segment = 0; segment < 64; ++segment) {
            const std::uint64_t number = conv::selectable_text_number(0, 1, segment);
            EXPECT_FALSE(host.has_id(ui::ElementId("seg-more-top", number))) << segment;
            EXPECT_FALSE(host.has_id(ui::ElementId("seg-more", number))) << segment;
        }
        for (const LongBlock& block : c.blocks) {
            if (block.first.empty()) continue;
            SCOPED_TRACE(block.copy_button);
            const std::optional<std::uint64_t> segment = copy_button_segment(host, 1, block.copy_button);
            ASSERT_TRUE(segment);
            const ShownEnds ends = shown_ends(host, 1, *segment);
            if (block.copy_button == "code-copy") {
                // Its lines kept whole, the block scrolls sideways as far as its widest line.
                const ui::Bounds box = host.window->element({ui::ElementId("code-scroll", conv::segment_number(1, *segment))}).bounds;
                const ui::Bounds text = host.window->element({seltext_id(1, *segment)}).bounds;
                EXPECT_GT(text.size.width, box.size.width + 1000) << "as wide as the 400-character line";
            }
            EXPECT_NE(ends.top.substr(0, 200).find(block.first), std::string::npos) << ends.top.substr(0, 200);
            const std::string bottom = ends.bottom.substr(ends.bottom.size() > 300 ? ends.bottom.size() - 300 : 0);
            EXPECT_NE(bottom.find(block.last), std::string::npos) << bottom;
        }
        copy_each_block("shown whole");
    }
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
