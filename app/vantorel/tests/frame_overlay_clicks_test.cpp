// The whole window's overlays over the controls beneath them: a click on an overlay's entry (or on its
// body) runs that entry alone. Each case checks that the point really lies over a control beneath the
// overlay, then that this control heard nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "conversation/selectable_text.hpp"
#include "file_tree/file_tree.hpp"
#include "frame_host.hpp"
#include "state/root_view.hpp"
#include "testing/temp_dir.hpp"
#include "timeline/segment_view.hpp"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using vantorel::shell::RootView;
using vantorel::testing::FrameHost;

// A long conversation, so that the timeline's text lies under everything drawn above the composer.
void long_conversation(RootView& v) {
    std::string text;
    for (int line = 0; line < 60; ++line) text += "A line of the answer that fills the timeline " + std::to_string(line) + "\n";
    v.messages = {{vantorel_core::ChatRole::User, "question"}, {vantorel_core::ChatRole::Assistant, text}};
    v.timeline_list_state.reset(v.messages.size());
    v.timeline_selection.reset();
}

// Whether the text of a timeline message (which starts a selection when pressed) holds `at`.
bool lies_over_timeline_text(ui::TestWindow& window, ui::Point at) {
    for (std::uint64_t message = 0; message < 2; ++message) {
        for (std::uint64_t segment : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, vantorel::conversation::kWholeMessageSegment}) {
            const ui::ElementId id("seltext", vantorel::conversation::selectable_text_number(0, message, segment));
            for (const ui::ElementInfo& info : window.find({id}))
                if (info.bounds.contains(at)) return true;
        }
    }
    return false;
}

TEST(OverlayClicks, AnOverlayEntryTakesTheClickFromTheControlBeneathIt) {
    struct Case {
        const char* name;
        std::function<void(RootView&)> setup;
        ui::ElementId entry;
        std::function<void(const RootView&)> acted;
    };
    const std::vector<Case> cases = {
        {"the built-in slash popover",
         [](RootView& v) {
             long_conversation(v);
             v.set_input("/");
         },
         {"slash", 1},
         [](const RootView& v) { EXPECT_FALSE(v.timeline_selection) << "no selection began beneath"; }},
        {"the command-line slash popover",
         [](RootView& v) {
             long_conversation(v);
             v.ensure_pane_slots();
             v.pane_agent[0] = vantorel::shell::PaneAgent::Codex;
             v.pane_slash_commands[0] = {"init", "new", "diff"};
             v.codex_models.clear();
             v.set_input("/");
         },
         {"cli-slash", 1},
         [](const RootView& v) {
             EXPECT_EQ(v.input, "/new ");
             EXPECT_FALSE(v.timeline_selection);
         }},
        {"the mention popover",
         [](RootView& v) {
             long_conversation(v);
             for (const char* name : {"alpha.txt", "beta.txt", "gamma.txt"})
                 testing_support::write_file(fs::path(v.project_root) / name, name);
             v.file_tree = file_tree::scan_project(v.project_root, vantorel::shell::kProjectScanLimit);
             v.set_input("@");
         },
         {"at", 0},
         [](const RootView& v) {
             EXPECT_NE(v.input, "@");
             EXPECT_FALSE(v.timeline_selection);
         }},
        {"the help card",
         [](RootView& v) {
             long_conversation(v);
             v.help_open = true;
         },
         {"shortcut-row", 0}, [](const RootView& v) {
             EXPECT_FALSE(v.timeline_selection);
             EXPECT_TRUE(v.help_open);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameHost host;
        host.set([](RootView& v) {
            v.show_workbench = true;
            v.input_focused = true;
        });
        host.set(c.setup);
        host.redraw();
        const std::vector<ui::ElementInfo> found = host.window->find({c.entry});
        ASSERT_FALSE(found.empty());
        const ui::Point at = found.front().bounds.center();
        ASSERT_TRUE(lies_over_timeline_text(*host.window, at)) << "the case must put the entry over the timeline";
        host.window->click(at);
        c.acted(host.view());
    }
}

// The toast stands in the status bar's row; a press on it is nobody's: nothing in the bar beneath it acts,
// and the composer does not take the keys.
TEST(OverlayClicks, TheToastTakesNoClickAndLetsNothingBeneathHaveIt) {
    FrameHost host;
    host.set([](RootView& v) {
        v.show_workbench = true;
        v.input_focused = false;
        v.toast = "A notice long enough to lie over the status bar's middle";
        v.toast_frames = 40;
    });
    const ui::ElementInfo toast = host.text("A notice long enough to lie over the status bar's middle");
    for (const ui::Point at : {toast.bounds.center(), ui::Point{toast.bounds.left() + 4, toast.bounds.center().y},
                               ui::Point{toast.bounds.right() - 4, toast.bounds.center().y}}) {
        host.window->click(at);
        EXPECT_FALSE(host.view().input_focused) << "the composer took no press";
        EXPECT_FALSE(host.view().terminal_open) << "the status bar took no press";
        EXPECT_EQ(host.view().toast_frames, 40u) << "the toast stays";
    }
}

}  // namespace
