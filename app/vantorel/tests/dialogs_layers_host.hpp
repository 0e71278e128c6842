#pragma once
// A main window drawn by its own root render (the key-down listener and the text-input element included)
// with the command palette and the file picker laid over it while they are open, as the window frame adds
// them, and a button beneath the layers that counts its clicks. Keys and text go through the real window.

#include <memory>
#include <string>

#include "dialogs/command_palette.hpp"
#include "dialogs/file_picker.hpp"
#include "handlers_root_host.hpp"
#include "platform/ui/element.hpp"
#include "shell/root_view.hpp"

namespace vantorel::testing {

inline void type_into(platform::ui::TestWindow& window, const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            if (c == ' ')
                window.key_down("space");
            else if (c >= 'A' && c <= 'Z')
                window.key_down("shift-" + std::string(1, static_cast<char>(c - 'A' + 'a')));
            else
                window.key_down(std::string(1, static_cast<char>(c)));
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80)
            ++end;
        const std::string run = text.substr(at, end - at);
        window.compose_text(run, std::nullopt);
        window.type_text(run);
        at = end;
    }
}

// Made before the window, whose frame holds the counter.
struct BeneathClicks {
    std::shared_ptr<int> beneath_clicks = std::make_shared<int>(0);
};

struct LayersHost : BeneathClicks, handlers::testing::RootHost {
    LayersHost()
        : RootHost(
              [clicks = beneath_clicks](shell::RootView& view, platform::ui::Window& window,
                                        platform::ui::Context<shell::RootView>& cx) {
                  namespace ui = platform::ui;
                  ui::Div root =
                      view.render(window, cx)
                          .child(ui::div()
                                     .id("beneath")
                                     .absolute()
                                     .left(ui::px(10))
                                     .top(ui::px(560))
                                     .w(ui::px(80))
                                     .h(ui::px(30))
                                     .on_click([clicks](const ui::ClickEvent&, ui::Window&) { ++*clicks; }));
                  if (view.palette_open)
                      root = std::move(root).child(dialogs::render_command_palette(view, cx));
                  if (view.file_picker_open)
                      root = std::move(root).child(dialogs::render_file_picker(view, cx));
                  return root;
              },
              platform::ui::Size{900, 600}) {}

    // "ctrl-shift-p", "enter", "a": through the window, its text typed unless a listener kept it.
    void press(const std::string& keystroke) { window->key_down(keystroke); }
    // Types as a person would: ASCII key by key, any other text through the input method (its
    // composition, then the commit).
    void type(const std::string& text) { type_into(*window, text); }
    // Changes the view outside any listener, as a test's setup, and draws the next frame.
    template <class F>
    void set(F&& change) {
        with_view([&](shell::RootView& view, platform::ui::Context<shell::RootView>&) { change(view); });
        redraw();
    }
};

}  // namespace vantorel::testing

#include "dialogs/help_sections.hpp"
#include "dialogs/modal_backdrop.hpp"
#include "dialogs/onboarding.hpp"
#include "dialogs/workspace_views.hpp"
#include "handlers/dialog_rows.hpp"

namespace vantorel::testing {

// The window with the modal layers the help and the first-run wizard live in, shown as the window frame
// shows them: the help card while the help is open; the wizard while it is open, the window signed in and
// the help closed; the workspace views rows while that dialog is open, with a "ws-views-close" button.
struct ModalsHost : handlers::testing::RootHost {
    ModalsHost()
        : RootHost(
              [](shell::RootView& view, platform::ui::Window& window,
                 platform::ui::Context<shell::RootView>& cx) {
                  namespace ui = platform::ui;
                  ui::Div root = view.render(window, cx);
                  if (view.help_open)
                      root = std::move(root).child(dialogs::modal_backdrop(dialogs::render_help_card(
                          view, handlers::listener<ui::ClickEvent>(
                                    cx, handlers::Redraw::Yes,
                                    [](shell::RootView& v, const ui::ClickEvent&, ui::Window&,
                                       handlers::RootContext&) { v.help_open = false; }))));
                  if (view.onboarding_open && view.signed_in && !view.help_open)
                      root = std::move(root).child(
                          dialogs::modal_backdrop(dialogs::render_onboarding(view, cx)));
                  if (view.views_dialog_open)
                      root = std::move(root).child(dialogs::modal_backdrop(
                          ui::div()
                              .flex()
                              .flex_col()
                              .p(ui::rems(1))
                              .children(dialogs::render_workspace_views_rows(
                                  handlers::views_dialog_folder(view), view, cx))
                              .child(ui::div()
                                         .id("ws-views-close")
                                         .child(ui::text("Close"))
                                         .on_click(handlers::listener<ui::ClickEvent>(
                                             cx, handlers::Redraw::Yes,
                                             [](shell::RootView& v, const ui::ClickEvent&, ui::Window&,
                                                handlers::RootContext&) { v.views_dialog_open = false; })))));
                  return root;
              },
              platform::ui::Size{900, 700}) {}

    void press(const std::string& keystroke) { window->key_down(keystroke); }
    template <class F>
    void set(F&& change) {
        with_view([&](shell::RootView& view, platform::ui::Context<shell::RootView>&) { change(view); });
        redraw();
    }
};

}  // namespace vantorel::testing
