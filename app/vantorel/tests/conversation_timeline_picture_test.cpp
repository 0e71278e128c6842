// The conversation as a person sees it, against reference pictures: every segment kind of one assistant
// message, and a small conversation with the search highlight above the composer's suggestion row and slash
// popover. Dark theme, font size 15, 720 px wide.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <variant>

#include "composer/chip_clicks.hpp"
#include "conversation/selectable_text.hpp"
#include "root_view_host.hpp"
#include "style/theme_color.hpp"
#include "testing/reference_picture.hpp"
#include "timeline/chat_message.hpp"
#include "timeline/segment_view.hpp"
#include "timeline/timeline_item.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "widget_test_support.hpp"
#include "widgets/chat_chips.hpp"

namespace {

namespace ui = platform::ui;
namespace conv = vantorel::conversation;
using vantorel::frame::theme_color;
using vantorel::shell::RootView;
using vantorel::testing::change;
using vantorel::testing::RootViewHost;
using vantorel::testing::ThemeGuard;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

// A long code block: 150 lines of 95 bytes, so the last message shows only its tail.
std::string long_code() {
    // The four-digit numbers 1000 to 1149 make each line different, so the picture shows which
    // part of the block is drawn. Every line is filled with dots to 94 bytes, and the line feed
    // makes 95.
    std::string out = "```\n";
    for (int i = 0; i < 150; ++i) {
        std::string line = "log " + std::to_string(1000 + i) + ": worker finished its batch; queue depth steady, no retries needed";
        line.resize(94, '.');
        out += line + "\n";
    }
    return out + "```\n";
}

std::string every_kind() {
    // One answer text that the timeline splits into its segments. The second tool run carries a
    // tool_err span, which makes it the failed card that every_segment_kind opens. The long block
    // comes last, after a short one that is shown whole.
    return "# Release notes\n"
           "The **new build** passes `make test`, see https://example.test/notes for details.\n"
           "🔧 read_file, read_file, bash\n"
           "⟦tool_out⟧12 files read⟦/tool_out⟧\n"
           "🔧 cargo build\n"
           "⟦tool_err⟧error: linker failed on target x86_64⟦/tool_err⟧\n"
           "↳ finished in 3.2s\n"
           "⚠️ The disk is almost full\n"
           "| Name | Size |\n"
           "|---|---:|\n"
           "| core | 12 KB |\n"
           "| ui | 40 KB |\n"
           "\n"
           "- first item\n"
           "  - nested **bold** item\n"
           "- second item\n"
           "\n"
           "> a quoted line with *emphasis*\n"
           "\n"
           "⟦think⟧Checking the plan before answering.⟦/think⟧\n"
           "```\nfn main() {\n    println!(\"hi\");\n}\n```\n" +
           long_code();
}

void compare(ui::TestWindow& w, const char* name) {
    // The name picks both files: the reference under the fixtures folder and the .actual.png under
    // the build folder. Each test needs a name of its own, or two tests would share a reference
    // and overwrite each other's output.
    EXPECT_TRUE(testing_support::matches_reference_picture(
        w.pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / (std::string(name) + ".png"),
        std::filesystem::path(VANTOREL_BINARY_DIR) / (std::string(name) + ".actual.png")));
}

// Every segment kind of one answer with a long code block, in a window `height` high at `scale`.
void every_segment_kind(float scale, float height, const char* name) {
    // The guard is built before the theme changes and, being declared first, is destroyed last,
    // after the host and its window are gone.
    ThemeGuard theme;
    vantorel_core::set_theme("dark");
    RootViewHost host;
    // The view is shown before it has any messages. The callback reads root.messages at each
    // render, so the state set by change() below reaches the picture without building a new
    // window. Passing std::nullopt means that no message is highlighted as a search hit.
    auto shown = host.show_first(
        [](RootView& root, ui::Context<RootView>& cx, ui::Window&) {
            ui::Div column = ui::div().flex().flex_col().w_full().p(ui::px(12));
            for (std::size_t i = 0; i < root.messages.size(); ++i)
                column = std::move(column).child(conv::render_timeline_item(root, i, std::nullopt, cx));
            return column;
        },
        {720, height});
    // The text is parsed here through cached_segments with the same view and message text, so that
    // the index s counts the segments as the timeline does.
    change(shown.view, [](RootView& v) {
        v.font_size = 15;
        v.messages = {ChatMessage{ChatRole::Assistant, every_kind()}};
        // The failed card is open, the other stays folded.
        const auto segments = conv::cached_segments(v, v.messages[0].text);
        // An open card is named by pane, message index and segment index; the 0 is the one message
        // set above. get_if gives null for segments of other kinds, which are passed over.
        for (std::size_t s = 0; s < segments->size(); ++s) {
            const auto* card = std::get_if<conv::segment::Tool>(&(*segments)[s]);
            if (card && card->is_error) v.expanded_tool_cards.insert({v.active_pane, 0, s});
        }
    });
    auto& w = *shown.window;
    // The scale is set before the clock moves and before the pixels are read, so the picture is
    // drawn at the device pixels of that scale.
    w.set_scale_factor(scale);
    w.advance_clock(std::chrono::milliseconds(400));  // the row's fade-in ends
    // Exactly one match also shows that the short block is not cut: a second "Show earlier" would
    // mean that it had been folded too.
    ASSERT_EQ(w.find_text_containing("Show earlier").size(), 1u) << "the long code shows its tail";

    // The table's copy button shows while the pointer is over the table.
    const auto tables = w.find_text_containing("core");
    // An empty result must stop here, because the next line reads tables[0].
    ASSERT_FALSE(tables.empty());
    // "core" stands in the first body row of the table. Four pixels inside the corner of its
    // bounds puts the pointer over the text and not on its edge.
    w.mouse_move({tables[0].bounds.left() + 4, tables[0].bounds.top() + 4});
    // The hover has to be handled and drawn before compare() reads the pixels, or the copy button
    // would be missing from the picture.
    w.run_until_idle();
    compare(w, name);
}

TEST(ConversationPicture, EverySegmentKindOfAnAssistantMessage) {
    every_segment_kind(1, 3000, "conversation_segments");
}

// The same answer on screens of 2 and 1.5 device pixels per pixel, its first 900 pixels: the same lines,
// drawn at the device pixels.
TEST(ConversationPicture, EverySegmentKindAt2x) { every_segment_kind(2, 900, "conversation_segments_2x"); }
TEST(ConversationPicture, EverySegmentKindAt1_5x) { every_segment_kind(1.5f, 900, "conversation_segments_1_5x"); }

TEST(ConversationPicture, AConversationWithTheSearchHitAboveTheComposersRows) {
    ThemeGuard theme;
    vantorel_core::set_theme("dark");
    RootViewHost host;
    auto shown = host.show_first(
        [](RootView& root, ui::Context<RootView>& cx, ui::Window&) {
            // Worked out once per render and handed to every message, so all rows are drawn
            // against the same search state.
            const auto highlighted = conv::highlighted_search_message(root);
            ui::Div timeline = ui::div().flex().flex_col().w_full();
            for (std::size_t i = 0; i < root.messages.size(); ++i)
                timeline = std::move(timeline).child(conv::render_timeline_item(root, i, highlighted, cx));

            ui::Div suggestions =
                ui::div()
                    .flex()
                    .flex_row()
                    .flex_wrap()
                    .items_center()
                    .gap(ui::rems(0.5f))
                    .child(ui::div().text_size(ui::rems(0.75f)).text_color(theme_color(9)).child(
                        ui::text(std::string(vantorel_core::i18n_lookup(root.language, "suggest.label")))));
            // The click handler and the chip are built from the same suggestion, so a chip sends
            // the text that it shows.
            for (std::size_t i = 0; i < root.suggestions.size(); ++i)
                suggestions = std::move(suggestions).child(conv::render_suggestion_chips(
                    i, root.suggestions[i], vantorel::composer::send_suggestion_click(cx, root.suggestions[i])));

            // Two numbers go to each row: i is its place in the popover, which the click handler
            // uses too, and matches[i] is the value that slash_matches() gives for that place.
            const std::vector<std::size_t> matches = root.slash_matches();
            ui::Div popover = ui::div()
                                  .flex()
                                  .flex_col()
                                  .gap(ui::rems(0.125f))
                                  .p(ui::rems(0.25f))
                                  .rounded(ui::rems(0.5f))
                                  .bg(theme_color(1))
                                  .border(1, theme_color(11));
            // The selection is clamped to the last row, so one left over from a longer list still
            // marks a row: with three matches, a selection of 5 becomes 2. With no matches, size()
            // - 1 would wrap around, but the loop body is then not run.
            for (std::size_t i = 0; i < matches.size(); ++i)
                popover = std::move(popover).child(
                    conv::render_slash_rows(i, matches[i], std::min(root.slash_selection, matches.size() - 1),
                                            root.language, vantorel::composer::run_slash_row_click(cx, i)));

            return ui::div()
                .flex()
                .flex_col()
                .w_full()
                .p(ui::px(12))
                .gap(ui::rems(0.5f))
                .child(std::move(timeline))
                .child(std::move(suggestions))
                .child(std::move(popover));
        },
        {720, 900});
    change(shown.view, [](RootView& v) {
        v.font_size = 15;
        v.messages = {
            ChatMessage{ChatRole::User, "How do I run the tests?"},
            ChatMessage{ChatRole::Assistant,
                        "Run **all** of them with `ctest`:\n"
                        "```\nctest --test-dir build -j 4\n```\n"
                        "- filter with `-R`\n- see https://example.test/testing\n"
                        "🔧 bash\n⟦tool_out⟧100% tests passed⟦/tool_out⟧\n"},
            ChatMessage{ChatRole::User, "And only the ui tests?"},
            ChatMessage{ChatRole::Assistant, "Use `ctest -R ui` to run only the tests of the ui layer."},
        };
        // "ctest" occurs in both assistant messages and in neither user message, so there is more
        // than one place where the highlight could go and the selection matters.
        v.search_open = true;
        v.search_query = "ctest";
        v.search_selection = 1;
        v.suggestions = {"Run the benchmarks", "Show the slow tests"};
        // The input text is what slash_matches() filters by, so "/c" decides which rows the
        // popover holds.
        v.set_input("/c");
    });
    auto& w = *shown.window;
    w.advance_clock(std::chrono::milliseconds(400));
    // Row ids count from 0, so finding id 2 means that a third row exists. Checking this first
    // tells a changed command list apart from a changed drawing.
    ASSERT_EQ(w.find({ui::ElementId("slash", 2)}).size(), 1u) << "three slash rows";
    compare(w, "conversation_timeline");
}

}  // namespace
