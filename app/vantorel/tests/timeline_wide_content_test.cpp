// Answers wider than their pane, through the window's real paths (a built-in turn against a loopback
// gateway): a word longer than its box breaks between its characters in a user's bubble and in the answer's
// prose, even in a three-column split; a wide table and a long code line keep their rows and lines whole and
// scroll sideways inside their own box, to their last column and character, while a plain wheel over them
// still scrolls the timeline.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "conversation/selectable_text.hpp"
#include "gateway_window.hpp"
#include "timeline/segment_view.hpp"
#include "vantorel_core/state/split_layout.hpp"

namespace {

namespace ui = platform::ui;
namespace conv = vantorel::conversation;
using testing_support::ScriptedResponse;
using vantorel::shell::RootView;
using vantorel::testing::GatewayWindow;
using vantorel::testing::sse_text;

ScriptedResponse answer(const std::string& text) {
    ScriptedResponse response = ScriptedResponse::streamed();
    response.sse_line(sse_text(text));
    response.sse_line(R"(data: {"choices":[{"delta":{},"finish_reason":"stop"}]})").sse_line("data: [DONE]");
    return response;
}

// A word of `length` letters and digits, with no place to break a line inside: "w0001w0002…".
std::string long_word(std::size_t length) {
    std::string word;
    for (int i = 1; word.size() < length; ++i) {
        const std::string n = std::to_string(i);
        word += "w" + std::string(4 - n.size(), '0') + n;
    }
    word.resize(length);
    return word;
}

ui::ElementId seltext(std::uint64_t message, std::uint64_t segment) {
    return ui::ElementId("seltext", conv::selectable_text_number(0, message, segment));
}

// Where the caret before byte `index` of a drawn text sits, in window coordinates.
ui::Point caret(const ui::ElementInfo& text, std::size_t index) {
    const std::optional<ui::CaretPosition> at = text.text_layout->position_for_index(index);
    EXPECT_TRUE(at) << "byte " << index << " is laid out";
    return at ? at->origin : ui::Point{-1e6f, -1e6f};
}

void send_and_answer(GatewayWindow& host, const std::string& prompt, const std::string& reply) {
    host.gateway.enqueue(answer(reply));
    host.send(prompt);
    host.settle_turns();
    host.redraw();
}

TEST(WideContent, AWordLongerThanItsBoxBreaksBetweenCharactersInBubblesAndProseOfAThreeColumnSplit) {
    const std::string url = "https://example.com/" + long_word(120);
    const std::string word = long_word(300);
    const std::string listed = long_word(200);
    GatewayWindow host;
    host.set([](RootView& v) {
        v.set_split_layout(vantorel_core::SplitLayout::ThreeColumn);
        v.ensure_pane_slots();
    });
    send_and_answer(host, "look at " + url + " please",
                    "The word " + word + " ends here.\n\n- first\n- the listed " + listed + " word");
    const ui::ElementInfo pane = host.window->element({ui::ElementId("pane", 0)});
    ASSERT_LT(pane.bounds.size.width, 300) << "a third of the pane column";
    const struct {
        const char* name;
        ui::ElementId text;
        std::string word;
    } cases[] = {
        {"a link in the user's bubble", seltext(0, conv::kWholeMessageSegment), url},
        {"a word in the answer's prose", seltext(1, 0), word},
        {"a word in a list item", seltext(1, 1), listed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.set([](RootView& v) { v.timeline_list_state.set_scroll_fraction(0); });
        ui::ElementInfo text = host.window->element({c.text});
        ASSERT_TRUE(text.text_layout);
        const std::size_t start = text.text.find(c.word);
        ASSERT_NE(start, std::string::npos) << "the element holds the whole word";
        EXPECT_GE(text.bounds.left(), pane.bounds.left());
        EXPECT_LE(text.bounds.right(), pane.bounds.right()) << "the text's box stays in its pane";
        std::vector<std::size_t> outside;
        float top = caret(text, start).y, bottom = top;
        for (std::size_t i = start; i <= start + c.word.size(); ++i) {
            const ui::Point at = caret(text, i);
            if (at.x < text.bounds.left() - 0.5f || at.x > text.bounds.right() + 0.5f) outside.push_back(i);
            bottom = std::max(bottom, at.y);
        }
        EXPECT_TRUE(outside.empty()) << outside.size() << " characters run past the box, the first at byte "
                                     << outside.front();
        EXPECT_GT(bottom - top, 3 * text.text_layout->line_height()) << "the word goes on over several lines";
        EXPECT_LE(bottom, text.bounds.bottom()) << "every line of it is inside the text's box";
    }
}

// The first line of a drawn text, from its start up to its first line break.
std::size_t first_line_end(const std::string& text) {
    const std::size_t end = text.find('\n');
    return end == std::string::npos ? text.size() : end;
}

TEST(WideContent, ATableAndACodeLineWiderThanThePaneScrollSidewaysToTheirEnd) {
    std::string table = "| Column A | Column B | Column C | Column D | Column E | Column F | Column G | Column H | "
                        "Column I | Last column J |\n|---|---|---|---|---|---|---|---|---|---|\n";
    for (int row = 1; row <= 40; ++row) {
        for (char column = 'A'; column <= 'I'; ++column)
            table += std::string("| value ") + column + std::to_string(row) + " ";
        table += "| final cell " + std::to_string(row) + " |\n";
    }
    const std::string code_line = "call(" + long_word(281) + ", END_OF_LINE)";
    ASSERT_GE(code_line.size(), 300u);
    // Prose above the wide part, so the timeline has more than the pane can show.
    std::string prose;
    for (int line = 1; line <= 40; ++line) prose += "Line " + std::to_string(line) + " of the explanation.\n";
    const struct {
        const char* name;
        std::string reply;
        const char* scroller;
        std::string last;  // the text at the far end of the first line
    } contents[] = {
        {"a table of ten columns", prose + "\n" + table, "tbl-scroll", "Last column J"},
        {"a 300-character code line", prose + "\n```python\n" + code_line + "\n```\n", "code-scroll",
         "END_OF_LINE)"},
    };
    const struct {
        const char* name;
        ui::Point delta;
        ui::Modifiers modifiers;
    } wheels[] = {
        {"shift and wheel", {0, -1}, {.shift = true}},
        {"sideways wheel", {-1, 0}, {}},
    };
    for (const auto& content : contents) {
        for (const auto& wheel : wheels) {
            SCOPED_TRACE(std::string(content.name) + ", " + wheel.name);
            GatewayWindow host;
            ASSERT_EQ(host.window->window().viewport_size().width, 900);
            send_and_answer(host, "show it", content.reply);
            const ui::ElementId scroller_id(content.scroller, conv::segment_number(1, 1));
            const ui::ElementId text_id = seltext(1, 1);
            ui::ElementInfo box = host.window->element({scroller_id});
            ui::ElementInfo text = host.window->element({text_id});
            ASSERT_TRUE(text.text_layout);
            const std::size_t line_end = first_line_end(text.text);
            const std::size_t last = text.text.rfind(content.last, line_end);
            ASSERT_NE(last, std::string::npos) << text.text.substr(0, line_end);
            EXPECT_EQ(caret(text, 0).y, caret(text, line_end).y) << "the first line is one line";
            EXPECT_GT(caret(text, line_end).x, box.bounds.right()) << "the end is out of sight at first";
            EXPECT_LE(box.bounds.right(), host.window->element({ui::ElementId("pane", 0)}).bounds.right());

            // The wheel turns over the part of the box the timeline shows.
            const ui::Bounds shown = box.bounds.intersect(host.window->element({"chat-timeline"}).bounds);
            ASSERT_GT(shown.size.height, 20);
            const ui::Point over = shown.center();
            const float top = box.bounds.top();
            for (int turn = 0; turn < 200 && caret(text, line_end).x > box.bounds.right(); ++turn) {
                host.window->scroll_wheel(over, wheel.delta, ui::ScrollUnit::Lines, wheel.modifiers);
                host.redraw();
                box = host.window->element({scroller_id});
                text = host.window->element({text_id});
            }
            EXPECT_GE(caret(text, last).x, box.bounds.left()) << "the last column's text came into sight";
            EXPECT_LE(caret(text, line_end).x, box.bounds.right() + 0.5f) << "up to the line's last character";
            EXPECT_EQ(caret(text, 0).y, caret(text, line_end).y) << "still one line";
            EXPECT_EQ(box.bounds.top(), top) << "the timeline stayed where it was";

            // A plain wheel over the box still moves the timeline up and down.
            host.window->scroll_wheel(over, {0, 1}, ui::ScrollUnit::Lines);
            host.redraw();
            EXPECT_GT(host.window->element({scroller_id}).bounds.top(), top);
        }
    }
}

// The in-view search brings its hit into sight inside the box of its message that scrolls sideways: a cell
// in column 50 of a 60-column table scrolls the table's box to it.
TEST(WideContent, ASearchHitInsideABoxThatScrollsOnItsOwnIsScrolledIntoView) {
    std::string table = "|";
    for (int column = 1; column <= 60; ++column) table += " C" + std::to_string(column) + " |";
    table += "\n|";
    for (int column = 1; column <= 60; ++column) table += "---|";
    table += "\n";
    for (int row = 1; row <= 8; ++row) {
        table += "|";
        for (int column = 1; column <= 60; ++column)
            table += " r" + std::to_string(row) + (column == 50 && row == 5 ? "needle" : "c" + std::to_string(column)) + " |";
        table += "\n";
    }
    std::string prose;
    for (int line = 1; line <= 10; ++line) prose += "Line " + std::to_string(line) + " of the explanation.\n";
    const struct {
        const char* name;
        std::string reply;
        ui::ElementId box;
    } cases[] = {
        {"a cell in column 50", prose + "\n" + table, ui::ElementId("tbl-scroll", conv::segment_number(1, 1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GatewayWindow host;
        send_and_answer(host, "show it", c.reply);
        host.set([](RootView& v) {
            v.search_open = true;
            v.search_query = "needle";
            v.search_selection = 0;
            v.show_search_hit();
        });
        for (int i = 0; i < 3; ++i) host.redraw();
        const ui::ElementInfo box = host.window->element({c.box});
        // The drawn text inside the box that holds the hit (the search bar shows the query too).
        std::optional<ui::ElementInfo> found;
        for (const ui::ElementInfo& leaf : host.window->find_text_containing("needle"))
            if (leaf.text_layout && std::find(leaf.id_path.begin(), leaf.id_path.end(), c.box) != leaf.id_path.end())
                found = leaf;
        ASSERT_TRUE(found) << "the text holding the hit is drawn";
        const ui::ElementInfo& text = *found;
        const std::size_t hit = text.text.find("needle");
        const ui::Point start = caret(text, hit), end = caret(text, hit + 6);
        EXPECT_GE(start.x, box.bounds.left() - 0.5f);
        EXPECT_LE(end.x, box.bounds.right() + 0.5f) << "the hit is inside its box across";
        EXPECT_GE(start.y, box.bounds.top() - 0.5f);
        EXPECT_LE(start.y + text.text_layout->line_height(), box.bounds.bottom() + 0.5f)
            << "and inside it down";
    }
}

}  // namespace
