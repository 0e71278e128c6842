/*
 * Builds the text buttons with which a prompt is answered: one function lays down the shared
 * shape, and the accepting and refusing variants add only weight, colours and hover to what it
 * returns. No click handler is attached here, so the caller chains on_click onto the returned
 * element.
 */
#include "composer/answer_buttons.hpp"

#include <string>
#include <utility>

#include "frame/theme_color.hpp"
#include "frame/theme_slots.hpp"

namespace vantorel::composer {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;

namespace {

constexpr float kHoverOpacity = 0.85f;

}  // namespace

ui::Div answer_button(ui::ElementId id, std::string_view label) {
    // The label is copied into a string of its own, so the caller's view need not outlive this
    // call.
    return ui::div()
        .id(std::move(id))
        .padding_x(ui::rems(0.75f))
        .padding_y(ui::rems(0.25f))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(0.75f))
        .cursor(ui::Cursor::PointingHand)
        .child(ui::text(std::string(label)));
}

ui::Div accept_answer_button(ui::ElementId id, std::string_view label) {
    return answer_button(std::move(id), label)
        .font_weight(ui::FontWeight::Semibold)
        .bg(theme_color(slot::accent))
        .text_color(theme_color(slot::accent_text))
        .hover({.opacity = kHoverOpacity});
}

ui::Div deny_answer_button(ui::ElementId id, std::string_view label) {
    return answer_button(std::move(id), label)
        .text_color(theme_color(slot::text_faint))
        .hover({.background = theme_color(slot::hover), .text_color = theme_color(slot::danger)});
}

}  // namespace vantorel::composer
