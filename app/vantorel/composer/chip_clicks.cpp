/*
 * Builds the click listeners of the composer's chips and rows. Each captures its text or index
 * when it is built and hands it to a chat action once the click arrives. The root view comes in as
 * the listener's argument rather than as a capture, and all of them ask for a redraw.
 */
#include "composer/chip_clicks.hpp"

#include <utility>

#include "handlers/chat_actions.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"

namespace vantorel::composer {

namespace ui = platform::ui;
using handlers::listener;
using handlers::Redraw;
using handlers::RootContext;
using shell::RootView;

ChipClick send_suggestion_click(const RootContext& cx, std::string text) {
    return listener<ui::ClickEvent>(cx, Redraw::Yes,
                                    [text = std::move(text)](RootView& view, const ui::ClickEvent&, ui::Window& window,
                                                             RootContext&) {
                                        // The clock is read at the click, not when the chip is
                                        // drawn, so the action gets the moment of sending.
                                        handlers::send_suggestion(view, text, window.app().clock().now());
                                    });
}

ChipClick remove_reference_click(const RootContext& cx, std::size_t index) {
    return listener<ui::ClickEvent>(cx, Redraw::Yes,
                                    [index](RootView& view, const ui::ClickEvent&, ui::Window&, RootContext&) {
                                        // The index was fixed when the listener was built, so it
                                        // names a position in the list as it stood then.
                                        handlers::remove_file_reference(view, index);
                                    });
}

ChipClick insert_mention_click(const RootContext& cx, std::string relative_path) {
    return listener<ui::ClickEvent>(
        cx, Redraw::Yes,
        [path = std::move(relative_path)](RootView& view, const ui::ClickEvent&, ui::Window&, RootContext&) {
            handlers::insert_mention(view, path);
        });
}

ChipClick run_slash_row_click(const RootContext& cx, std::size_t index) {
    return listener<ui::ClickEvent>(
        cx, Redraw::Yes, [index](RootView& view, const ui::ClickEvent&, ui::Window& window, RootContext&) {
            handlers::run_slash_row(view, index, window.app().clock().now());
        });
}

}  // namespace vantorel::composer
