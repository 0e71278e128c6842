// A person's way through a real window (the SDL back end on an X server of the test's own, driven with
// xdotool): a file is edited, a menu over the project tree picks an entry, and Escape closes the palette.
// The edit survives all of it, and only the menu entry acted.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/recording_desktop.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/sdl_backend.hpp"
#include "platform/ui/window.hpp"
#include "root_view_host.hpp"
#include "root_window_on_x.hpp"
#include "state/root_view.hpp"
#include "testing/live_app.hpp"
#include "testing/temp_dir.hpp"
#include "testing/x_server.hpp"

namespace vantorel::shell {
namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using testing_support::LiveApp;

using vantorel::testing::xdotool;

// The first callback of run opens the window; the second plays the person. Input goes through
// xdotool as real X events, which arrive some time later, so each action is followed by a wait for
// its effect before the next one. The view and the window are read and changed only inside ui_call
// or wait_until.
TEST(UnsavedEditOnX, AMenuOverTheTreeAndEscapeOverThePaletteLeaveTheEditAlone) {
    // Declared first and so destroyed last, after the app, the back end and the X server objects.
    [[maybe_unused]] testing_support::PausedLeakCheck paused_leak_check;
    vantorel::testing::SdlOnX x;
    if (!x.server) GTEST_FAIL() << "no X server: " << x.why;

    vantorel::testing::RootViewHost host;
    host.install();
    // Enough files that the menu of the second one lies over several rows below it.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt", "g.txt", "h.txt", "i.txt"})
        testing_support::write_file(host.project() / name, std::string(name) + "\n");

    // Shared with the back end, so the test can later read which paths the app asked to reveal or
    // open.
    auto desktop = std::make_shared<platform::desktop::RecordingDesktop>();
    ui::SdlBackendOptions options;
    options.desktop = desktop;
    auto backend = ui::SdlBackend::create(options);
    ASSERT_TRUE(backend.ok()) << backend.error().message;
    LiveApp live(*backend);
    // Lives outside both callbacks: the first fills in the view and the handle, and the second
    // uses them through the references below.
    vantorel::testing::RootWindow opened;
    ui::Entity<RootView>& view = opened.view;
    std::optional<ui::WindowHandle>& handle = opened.handle;
    live.run([&](ui::App& app) { vantorel::testing::open_root_window(app, "vantorel-unsaved-edit", {1200, 760}, opened); },
        [&](LiveApp& l) {
            ASSERT_TRUE(handle);
            // Looks the window up again on each call and dereferences the handle, which is why the
            // handle is asserted first.
            auto window = [&]() -> ui::Window& { return *l.app.window(*handle); };
            // The notify asks for a redraw, so that a state changed here reaches the elements
            // center_of searches for.
            auto with_view = [&](auto fn) {
                l.ui_call([&] {
                    view.update([&](RootView& v, ui::Context<RootView>& cx) {
                        fn(v);
                        cx.notify();
                    });
                    return 0;
                });
            };
            // The index of a file's row in the Files tab.
            auto row_of = [&](const std::string& path) {
                // Stays 0 when no visible entry matches, the same as the first row, so the path
                // must be one the tree shows.
                std::uint64_t row = 0;
                with_view([&](RootView& v) {
                    const auto visible = v.file_tree.visible_entries();
                    for (std::size_t i = 0; i < visible.size(); ++i)
                        if (visible[i]->path == path) row = i;
                });
                return row;
            };
            // Waits for the element because it can be found only after a frame has laid it out.
            // The result is empty if it never appears, so callers assert it before clicking.
            auto center_of = [&](ui::ElementId id) -> std::optional<ui::Point> {
                std::optional<ui::Point> at;
                l.wait_until([&] {
                    const auto found = window().find_elements({id});
                    if (!found.empty()) at = found.front().bounds.center();
                    return at.has_value();
                });
                return at;
            };
            // Closes the onboarding and brings up the side panel on the Files tab, whose rows
            // carry the "ft" ids clicked below.
            with_view([](RootView& v) {
                v.onboarding_open = false;
                v.show_workbench = true;
                v.side_panel_open = true;
                v.side_panel_tab = 0;
            });
            const std::string id = std::to_string(
                l.ui_call([&] { return l.backend->native_window_id(window()).value_or(0); }));
            // "0" stands for a back end that gave no native id; xdotool needs a real one to aim
            // at.
            ASSERT_NE(id, "0");
            // Keys sent without a window id go to whichever window has the focus, so the focus
            // must have arrived before anything is typed.
            xdotool({"windowfocus", "--sync", id});
            // The point is relative to the window and cut to whole pixels. Button "1" is the left
            // one and "3" the right one.
            auto click_at = [&](ui::Point at, const char* button) {
                xdotool({"mousemove", "--window", id, std::to_string(static_cast<int>(at.x)),
                         std::to_string(static_cast<int>(at.y)), "click", button});
            };

            // Open a.txt from the tree and type into it.
            const std::optional<ui::Point> a_row = center_of({"ft", row_of("a.txt")});
            ASSERT_TRUE(a_row);
            click_at(*a_row, "1");
            // An open file is not enough: until the editor has the focus, the typed letters would
            // not go into its buffer.
            ASSERT_TRUE(l.wait_until([&] {
                bool open = false;
                view.update([&](RootView& v, ui::Context<RootView>&) { open = v.open_file && v.editor_focused; });
                return open;
            }));
            xdotool({"type", "--delay", "15", "edited "});
            // Joins path and text, so one comparison proves both which file is open and what it
            // holds, and a failure prints both.
            auto buffer = [&] {
                std::string text;
                view.update([&](RootView& v, ui::Context<RootView>&) {
                    text = v.open_file ? v.open_file->rel_path + ": " + v.open_file->buffer.text : "none";
                });
                return text;
            };
            // The file holds "a.txt" and a line break, and the typing lands after them, which
            // gives "a.txt\nedited " behind the path prefix.
            ASSERT_TRUE(l.wait_until([&] { return buffer() == "a.txt: a.txt\nedited "; })) << l.ui_call(buffer);

            // The menu of b.txt, and its entry "Reveal in file manager".
            const std::optional<ui::Point> b_row = center_of({"ft", row_of("b.txt")});
            ASSERT_TRUE(b_row);
            // A right click must open the menu without opening b.txt, which would replace the
            // edited file.
            click_at(*b_row, "3");
            const std::optional<ui::Point> reveal = center_of({"fm-reveal", 0});
            ASSERT_TRUE(reveal);
            // This entry lies over tree rows, so a click that also reached the row beneath would
            // open another file; the checks at the end look for that.
            click_at(*reveal, "1");
            ASSERT_TRUE(l.wait_until([&] { return !desktop->revealed().empty(); }));
            const std::vector<std::string> revealed = l.ui_call([&] { return desktop->revealed(); });
            // Exactly one request: a click handled twice would leave two.
            ASSERT_EQ(revealed.size(), 1u);
            EXPECT_EQ(fs::path(revealed[0]).filename(), "b.txt");

            // The palette opens and Escape closes it alone.
            xdotool({"key", "ctrl+shift+p"});
            // Escape may be sent only once the palette is open; sent earlier, it would have
            // nothing to close.
            ASSERT_TRUE(l.wait_until([&] {
                bool open = false;
                view.update([&](RootView& v, ui::Context<RootView>&) { open = v.palette_open; });
                return open;
            }));
            xdotool({"key", "Escape"});
            ASSERT_TRUE(l.wait_until([&] {
                bool open = true;
                view.update([&](RootView& v, ui::Context<RootView>&) { open = v.palette_open; });
                return !open;
            }));
            // Checked last, so that it covers the menu click and the Escape together: same file,
            // same text, menu closed, nothing opened through the desktop.
            l.ui_call([&] {
                view.update([&](RootView& v, ui::Context<RootView>&) {
                    ASSERT_TRUE(v.open_file);
                    EXPECT_EQ(v.open_file->rel_path, "a.txt");
                    EXPECT_EQ(v.open_file->buffer.text, "a.txt\nedited ");
                    EXPECT_FALSE(v.file_menu_path);
                    EXPECT_TRUE(desktop->opened().empty()) << "no row under the menu opened anything";
                });
                return 0;
            });
        });
}

}  // namespace
}  // namespace vantorel::shell
