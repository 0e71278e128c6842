// The main window as a person sees it, against reference pictures: the workbench in the quad layout, the
// pairing dialog over it, the Codex install prompt with a toast, and a half-screen window with long names.
// Set VANTOREL_UPDATE_REFERENCE=1 to write new references (then look at them before checking them in).

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>

#include "file_tree/file_tree.hpp"
#include "frame_host.hpp"
#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "project_window.hpp"
#include "testing/reference_picture.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/state/split_layout.hpp"
#include "widget_test_support.hpp"

namespace vantorel::testing {
namespace {

namespace ui = platform::ui;
using shell::RootView;
using vantorel_core::ChatRole;

// The quad layout, panes 0 and 1 with a folder and a short conversation, 2 and 3 without a folder, both
// side panels open, a sampled status bar.
void workbench_fixture(FrameHost& host) {
    host.set([&](RootView& v) {
        v.font_size = 15;
        v.tick = 0;
        v.input_focused = false;
        v.set_split_layout(vantorel_core::SplitLayout::Quad);
        v.ensure_pane_slots();
        for (std::size_t i = 0; i < v.pane_roots.size(); ++i) {
            const std::filesystem::path folder = host.base.root() / ("proj" + std::to_string(i));
            std::filesystem::create_directories(folder);
            if (i < 2)
                v.pane_roots[i] = folder.string();
            else
                v.pane_roots[i].reset();
        }
        v.left_panel_open = true;
        v.side_panel_open = true;
        v.messages = {{ChatRole::User, "Why does the build fail on the second run?"},
                      {ChatRole::Assistant, "The generated header is written twice. Write it once, into the build folder."}};
        v.pane_messages[1] = {{ChatRole::User, "List the open issues"}, {ChatRole::Assistant, "There are three."}};
        v.health->store(account::HealthStatus{412, 7.2f, 1, true, true, true});
    });
    host.window->advance_clock(std::chrono::milliseconds(500));  // the messages' fade-in is over
    host.window->run_until_idle();
}

void compare(FrameHost& host, const char* name) {
    EXPECT_TRUE(testing_support::matches_reference_picture(
        host.window->pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / (std::string(name) + ".png"),
        std::filesystem::path(VANTOREL_BINARY_DIR) / (std::string(name) + ".actual.png")));
}

TEST(FramePicture, Workbench) {
    ThemeGuard theme;
    vantorel_core::set_theme("dark");
    FrameHost host;
    workbench_fixture(host);
    compare(host, "frame_workbench");
}

TEST(FramePicture, PairingDialog) {
    ThemeGuard theme;
    vantorel_core::set_theme("dark");
    FrameHost host;
    workbench_fixture(host);
    host.set([](RootView& v) {
        v.pair_dialog_open = true;
        v.pair_code = "482913";
    });
    compare(host, "frame_pairing_dialog");
}

TEST(FramePicture, InstallPromptWithAToast) {
    ThemeGuard theme;
    vantorel_core::set_theme("dark");
    FrameHost host;
    workbench_fixture(host);
    host.set([](RootView& v) {
        v.cli_install_prompt = 1;
        v.cli_install_prompt_pane = 1;
        handlers::show_toast(v, "toast.copied");
    });
    compare(host, "frame_install_prompt");
}

TEST(FramePicture, FilePickerAboveThePalette) {
    ThemeGuard theme;
    vantorel_core::set_theme("dark");
    FrameHost host;
    workbench_fixture(host);
    for (const char* file : {"src/ui/view.rs", "src/ui/viewport.rs", "docs/review.md", "README.md"})
        testing_support::write_file(host.base.project() / file, "text\n");
    host.set([&](RootView& v) {
        v.project_root = host.base.project().string();
        v.file_tree = file_tree::scan_project(v.project_root, shell::kProjectScanLimit);
    });
    host.window->key_down("ctrl-p");
    for (const char* key : {"v", "i", "e", "w"}) host.window->key_down(key);
    host.window->key_down("ctrl-shift-p");
    host.window->run_until_idle();
    compare(host, "frame_picker_over_palette");
}

// The quad layout in a half-screen window (900 × 600) with both side panels open and the two command-line
// update banners: every pane's header stays one row, its buttons cut to their first characters where the
// pane is narrow, and each pane shows its conversation.
TEST(FramePicture, QuadAtHalfScreenWithBothSidePanels) {
    ThemeGuard theme;
    vantorel_core::set_theme("dark");
    FrameHost host({900, 600});
    host.set([&](RootView& v) {
        v.font_size = 15;
        v.tick = 0;
        v.input_focused = false;
        v.set_split_layout(vantorel_core::SplitLayout::Quad);
        v.ensure_pane_slots();
        for (std::size_t i = 0; i < v.pane_roots.size(); ++i) {
            const std::filesystem::path folder = host.base.root() / ("proj" + std::to_string(i));
            std::filesystem::create_directories(folder);
            v.pane_roots[i] = folder.string();
            if (i > 0)
                v.pane_messages[i] = {{ChatRole::User, "hi small"}, {ChatRole::Assistant, "Hello from pane " + std::to_string(i + 1) + "."}};
        }
        v.messages = {{ChatRole::User, "hi small"}, {ChatRole::Assistant, "Hello from pane 1."}};
        v.split_show_all = true;
        v.left_panel_open = true;
        v.side_panel_open = true;
        v.health->store(account::HealthStatus{412, 7.2f, 1, true, true, true});
        const std::lock_guard lock(v.cli_versions->mutex);
        v.cli_versions->updates = {{0, "1.0.3", "1.2.0"}, {1, "0.9.0", "0.10.1"}};
    });
    host.window->advance_clock(std::chrono::milliseconds(500));
    host.window->run_until_idle();
    compare(host, "frame_quad_half_screen");
}

// A half-screen window (900 × 600) on a project with a long folder name and a long file name: the pane
// header keeps its buttons and cuts the name, the Files tree keeps its ＠ buttons, the status bar keeps one
// line, the toast stands in the status bar's row.
void half_screen_fixture(FrameHost& host) {
    open_project_window(host, "customer_portal_authentication_service_backend_refactoring_2026",
                        {"conversation_segment_view_picture_test.cpp", "README.md", "src/main.cpp"});
    host.set([&](RootView& v) {
        v.tick = 0;
        v.messages = {{ChatRole::User, "Why does the build fail on the second run?"},
                      {ChatRole::Assistant, "The generated header is written twice. Write it once, into the build folder."}};
        handlers::show_toast_text(v, "🗑 CLAUDE.md");
    });
    host.window->advance_clock(std::chrono::milliseconds(500));  // the messages' fade-in is over
    host.window->run_until_idle();
}

TEST(FramePicture, HalfScreenWindowWithLongNames) {
    ThemeGuard theme;
    vantorel_core::set_theme("dark");
    FrameHost host({900, 600});
    half_screen_fixture(host);
    compare(host, "frame_half_screen_long_names");
}

// The same window on a screen of 2 and of 1.5 device pixels per pixel: the same rows, drawn at the device
// pixels.
TEST(FramePicture, HalfScreenWindowAt2xAnd1_5x) {
    ThemeGuard theme;
    vantorel_core::set_theme("dark");
    for (const auto& [scale, name] : {std::pair{2.0f, "frame_half_screen_2x"}, std::pair{1.5f, "frame_half_screen_1_5x"}}) {
        FrameHost host({900, 600});
        host.window->set_scale_factor(scale);
        half_screen_fixture(host);
        compare(host, name);
    }
}

}  // namespace
}  // namespace vantorel::testing
