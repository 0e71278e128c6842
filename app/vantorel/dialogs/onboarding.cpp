/*
 * Draws the wizard's card for the step stored in the root view and wires its buttons to the
 * onboarding handlers. `render_onboarding` clamps the step once and gives that value to the title,
 * the body, the dots and the buttons, so they agree with each other. The buttons do not change the
 * step here: a click goes through `click` to a handler that receives the mutable view, and a later
 * render reads the new state. The sections shown on the first and last steps come from the help
 * builders.
 */
#include "dialogs/onboarding.hpp"

#include <string>
#include <utility>

#include "dialogs/help_sections.hpp"
#include "handlers/onboarding.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "widgets/modal_backdrop.hpp"

namespace vantorel::dialogs {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;
using handlers::kOnboardingLastStep;
using handlers::Redraw;
using handlers::RootContext;

namespace {

// `color` is a slot number of the theme, not a colour; it is turned into one during this call.
ui::Div small_text(std::string text, std::size_t color) {
    return ui::div()
        .text_size(ui::rems(0.75f))
        .text_color(theme_color(color))
        .child(ui::text(std::move(text)));
}

// Adapts an action that needs the view and the context to the four-argument listener, dropping the
// event and the window. The action is copied into the callback, which runs after the render has
// returned, so it must not hold references to the render's locals. The context used in the action
// is the one passed at click time, not `cx`.
template <class Action>
handlers::FrameCallback<ui::ClickEvent> click(RootContext& cx, Redraw redraw, Action action) {
    return handlers::listener<ui::ClickEvent>(
        cx, redraw, [action](shell::RootView& view, const ui::ClickEvent&, ui::Window&, RootContext& rcx) {
            action(view, rcx);
        });
}

// Unlike the other wizard buttons, this one registers its listener with `Redraw::No` and passes
// the context on to its handler.
ui::Div open_folder_button(const shell::RootView& root, RootContext& cx) {
    return ui::div()
        .id("onboarding-open-folder")
        .padding_y(ui::rems(0.5f))
        .padding_x(ui::rems(1))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(0.75f))
        .font_weight(ui::FontWeight::Semibold)
        .text_color(theme_color(slot::panel))
        .bg(theme_color(slot::accent))
        .cursor(ui::Cursor::PointingHand)
        .hover({.opacity = 0.9f})
        .child(ui::text(shell::window_text(root, "palette.open_project.title")))
        .on_click(click(cx, Redraw::No, [](shell::RootView& view, RootContext& rcx) {
            handlers::onboarding_open_folder(view, rcx);
        }));
}

// Steps 0 and 1 have their own bodies and any other value gets the last one. The choice must split
// the steps as `step_title_key` does, or a card would show one step's title over another's body.
ui::Div step_body(const shell::RootView& root, std::uint8_t step, RootContext& cx) {
    if (step == 0)
        return ui::div()
            .flex()
            .flex_col()
            .gap(ui::rems(0.75f))
            .child(small_text(shell::window_text(root, "onboarding.welcome_body"), slot::text_muted))
            .child(render_modes_help(root));
    if (step == 1)
        return ui::div()
            .flex()
            .flex_col()
            .gap(ui::rems(0.75f))
            .child(small_text(shell::window_text(root, "onboarding.open_body"), slot::text_muted))
            .child(ui::div().flex().flex_row().child(open_folder_button(root, cx)));
    // The gap is wider than on the first two steps because it separates whole sections, which have
    // smaller gaps of their own inside.
    return ui::div()
        .flex()
        .flex_col()
        .gap(ui::rems(1))
        .child(render_shortcuts_help(root))
        .child(render_rulebook_help(root))
        .child(small_text(shell::window_text(root, "onboarding.help_hint"), slot::text_faint));
}

// The views returned refer to string literals, so they stay valid after the call. Step 1 uses the
// same key as the label of its open-folder button.
std::string_view step_title_key(std::uint8_t step) {
    if (step == 0)
        return "onboarding.welcome_title";
    if (step == 1)
        return "palette.open_project.title";
    return "help.title";
}

// One place in the footer serves two purposes: on step 0 there is nothing to go back to, so the
// button skips the wizard instead. The id, the label, the colour and the handler all hang on
// `first` and have to change together.
ui::Div left_button(const shell::RootView& root, std::uint8_t step, RootContext& cx) {
    const bool first = step == 0;
    ui::Div button = ui::div()
                         .id(first ? "onboarding-skip" : "onboarding-back")
                         .padding_y(ui::rems(0.25f))
                         .padding_x(ui::rems(0.75f))
                         .rounded(ui::rems(0.375f))
                         .text_size(ui::rems(0.75f))
                         .text_color(theme_color(first ? slot::text_faint : slot::text_muted))
                         .cursor(ui::Cursor::PointingHand)
                         .hover({.text_color = theme_color(slot::text_secondary)})
                         .child(ui::text(shell::window_text(root, first ? "onboarding.skip" : "onboarding.back")));
    if (first)
        return std::move(button).on_click(click(
            cx, Redraw::Yes, [](shell::RootView& view, RootContext&) { handlers::onboarding_skip(view); }));
    return std::move(button).on_click(
        click(cx, Redraw::Yes, [](shell::RootView& view, RootContext&) { handlers::onboarding_back(view); }));
}

// The last step changes just the label, from next to start. The same handler runs on each step, so
// it is the handler that has to tell an advance from the end of the wizard.
ui::Div next_button(const shell::RootView& root, std::uint8_t step, RootContext& cx) {
    return ui::div()
        .id("onboarding-next")
        .padding_y(ui::rems(0.25f))
        .padding_x(ui::rems(1))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(0.75f))
        .font_weight(ui::FontWeight::Semibold)
        .text_color(theme_color(slot::text))
        .bg(theme_color(slot::hover))
        .cursor(ui::Cursor::PointingHand)
        .hover({.text_color = theme_color(slot::text_secondary)})
        .child(ui::text(shell::window_text(root, step >= kOnboardingLastStep ? "onboarding.start" : "onboarding.next")))
        .on_click(click(cx, Redraw::Yes,
                        [](shell::RootView& view, RootContext&) { handlers::onboarding_next(view); }));
}

}  // namespace

// Takes the row by value and returns it extended, so a caller has to assign the result back. The
// dot's id carries its index, which keeps the dots of one row apart.
ui::Div onboarding_step_dot(std::uint8_t step, ui::Div row, std::uint8_t index) {
    return std::move(row).child(ui::div()
                                    .id(ui::ElementId("onboarding-dot", index))
                                    .w(ui::px(6))
                                    .h(ui::px(6))
                                    .rounded_full()
                                    .bg(theme_color(index == step ? slot::text : slot::hover)));
}

ui::Div render_onboarding(const shell::RootView& root, RootContext& cx) {
    // Just the local copy is clamped, since the view is read-only here. With a last step of 2, a
    // stored 9 is drawn as step 2.
    const std::uint8_t step = root.onboarding_step > kOnboardingLastStep ? kOnboardingLastStep : root.onboarding_step;
    ui::Div dots = ui::div().flex().flex_row().items_center().gap(ui::rems(0.25f));
    // The bound is inclusive because the constant is an index, not a count: a last step of 2 gives
    // the dots 0, 1 and 2.
    for (std::uint8_t index = 0; index <= kOnboardingLastStep; ++index)
        dots = onboarding_step_dot(step, std::move(dots), index);
    ui::Div footer = ui::div()
                         .flex()
                         .flex_row()
                         .items_center()
                         .justify_between()
                         .child(std::move(dots))
                         .child(ui::div()
                                    .flex()
                                    .flex_row()
                                    .items_center()
                                    .gap(ui::rems(0.5f))
                                    .child(left_button(root, step, cx))
                                    .child(next_button(root, step, cx)));
    return ui::div()
        .flex()
        .flex_col()
        .gap(ui::rems(1))
        .p(ui::rems(1.25f))
        .child(dialog_title().child(ui::text(shell::window_text(root, step_title_key(step)))))
        .child(step_body(root, step, cx))
        .child(std::move(footer));
}

}  // namespace vantorel::dialogs
