// The help card (modes, shortcuts and rulebook sections with the close button at the right) and the
// first-run wizard's layer, which waits for a signed-in account and yields to the help.

#include "dialogs/modal_backdrop.hpp"
#include "frame/frame_steps.hpp"
#include "frame/pending_views.hpp"
#include "frame/theme_color.hpp"
#include "handlers/frame_handlers.hpp"
#include "shell/root_view.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::frame {

namespace ui = platform::ui;

Layer render_help_layer(shell::RootView& view, handlers::RootContext& cx) {
    if (!view.help_open) return std::nullopt;
    const vantorel_core::Language language = view.language;
    auto lookup = [&](std::string_view key) { return std::string(vantorel_core::i18n_lookup(language, key)); };
    ui::Div close = ui::div()
                        .id("help-close")
                        .padding_x(ui::rems(1))
                        .padding_y(ui::rems(0.25f))
                        .rounded(ui::rems(0.375f))
                        .text_size(ui::rems(0.75f))
                        .bg(theme_color(5))
                        .text_color(theme_color(6))
                        .cursor(ui::Cursor::PointingHand)
                        .hover({.text_color = theme_color(7)})
                        .on_click(handlers::listener<ui::ClickEvent>(
                            cx, handlers::Redraw::Yes,
                            [](shell::RootView& v, const ui::ClickEvent&, ui::Window&, handlers::RootContext&) {
                                handlers::close_help(v);
                            }))
                        .child(ui::text(lookup("common.got_it")));
    ui::Div card = ui::div()
                       .flex()
                       .flex_col()
                       .gap(ui::rems(1))
                       .p(ui::rems(1.25f))
                       .child(ui::div()
                                  .text_size(ui::rems(0.875f))
                                  .font_weight(ui::FontWeight::Semibold)
                                  .text_color(theme_color(6))
                                  .child(ui::text(lookup("help.title"))))
                       .child(modes_help_slot(view))
                       .child(shortcuts_help_slot(view))
                       .child(rulebook_help_slot(view))
                       .child(ui::div().flex().flex_row().justify_end().child(std::move(close)));
    return dialogs::modal_backdrop(std::move(card));
}

Layer render_onboarding_layer(shell::RootView& view, ui::Window& window, handlers::RootContext& cx) {
    if (!view.onboarding_open || !view.signed_in || view.help_open) return std::nullopt;
    std::optional<ui::Div> wizard = onboarding_slot(view, window, cx);
    if (!wizard) return std::nullopt;
    return dialogs::modal_backdrop(std::move(*wizard));
}

}  // namespace vantorel::frame
