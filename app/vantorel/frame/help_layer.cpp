// The help card (modes, shortcuts and rulebook sections with the close button at the right) and the
// first-run wizard's layer, which waits for a signed-in account and yields to the help.

#include "dialogs/help_sections.hpp"
#include "dialogs/onboarding.hpp"
#include "frame/frame_steps.hpp"
#include "handlers/frame_handlers.hpp"
#include "state/root_view.hpp"
#include "widgets/modal_backdrop.hpp"

namespace vantorel::frame {

namespace ui = platform::ui;

Layer render_help_layer(shell::RootView& view, handlers::RootContext& cx) {
    if (!view.help_open) return std::nullopt;
    return dialogs::modal_backdrop(dialogs::render_help_card(
        view, handlers::listener<ui::ClickEvent>(
                  cx, handlers::Redraw::Yes,
                  [](shell::RootView& v, const ui::ClickEvent&, ui::Window&, handlers::RootContext&) {
                      handlers::close_help(v);
                  })));
}

Layer render_onboarding_layer(shell::RootView& view, handlers::RootContext& cx) {
    if (!view.onboarding_open || !view.signed_in || view.help_open) return std::nullopt;
    return dialogs::modal_backdrop(dialogs::render_onboarding(view, cx));
}

}  // namespace vantorel::frame
