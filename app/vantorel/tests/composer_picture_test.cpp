// Pictures of the composer: a busy pane with everything that waits around it, and a command-line agent's
// question card.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "composer/composer_frame.hpp"
#include "root_view_host.hpp"
#include "testing/reference_picture.hpp"
#include "widget_test_support.hpp"

namespace vantorel::composer {
namespace {

namespace ui = platform::ui;
using shell::PaneAgent;
using shell::RootView;
using vantorel::testing::change;
using vantorel::testing::RootViewHost;

// The composer at the bottom of the window, under an empty pane area, as the main window places it.
RootViewHost::ViewRender composer_at_the_bottom() {
    return [](RootView& v, ui::Context<RootView>& cx, ui::Window& window) {
        return ui::div().flex().flex_col().size_full().child(ui::div().flex_1()).child(render_composer(v, window, cx));
    };
}

::testing::AssertionResult matches(ui::TestWindow& window, const std::string& name) {
    window.run_until_idle();
    return testing_support::matches_reference_picture(
        window.pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / (name + ".png"),
        std::filesystem::path(VANTOREL_BINARY_DIR) / (name + ".actual.png"));
}

// The active built-in pane's turn runs while two other panes answer too: the status row names them, a
// message waits in the queue, two files are referenced and the input holds the next text, so the send
// controls are send-now and stop.
TEST(ComposerPicture, ABusyPaneWithItsQueueReferencesAndTheOtherBusyPanes) {
    RootViewHost host;
    auto shown = host.show_first(composer_at_the_bottom(), {720, 420});
    change(shown.view, [](RootView& v) {
        v.font_size = 15;
        v.tick = 0;
        v.pane_roots.assign(3, v.project_root);  // panes that can send
        v.ensure_pane_slots();
        for (std::size_t pane = 0; pane < 3; ++pane) v.pane_busy[pane]->store(true);
        v.queued_text[0] = "Then run the whole test suite\nand report the failures";
        v.mentioned_files = {"src/main/app.rs", "README.md"};
        v.set_input("Also check the benchmarks");
        v.input_focused = true;
    });
    EXPECT_TRUE(matches(*shown.window, "composer_busy_pane"));
}

// A Claude pane's question card with two questions, the first one answered.
TEST(ComposerPicture, AClaudePanesQuestionCardWithOneChoiceMade) {
    RootViewHost host;
    auto shown = host.show_first(composer_at_the_bottom(), {720, 520});
    change(shown.view, [](RootView& v) {
        v.font_size = 15;
        v.ensure_pane_slots();
        v.pane_agent[0] = PaneAgent::Claude;
        v.pane_question[0] = agent::BridgeEvent::Question{
            "toolu_1",
            {agent::AskQuestion{"Database", "Which database should the service use?",
                                {{"PostgreSQL", "A server of its own"}, {"SQLite", "One file next to the service"}},
                                false},
             agent::AskQuestion{"", "Keep the old tables?", {{"Yes", ""}, {"No", "Drop them after the move"}}, false}}};
        v.pane_question_answers[0] = {std::string("SQLite"), std::nullopt};
        v.input_focused = false;
    });
    EXPECT_TRUE(matches(*shown.window, "composer_question_card"));
}

}  // namespace
}  // namespace vantorel::composer
