/*
 * Builds text buttons by layering style calls on one private box: button_box gives the size and
 * the label, answer_button adds the pointer cursor, accent_button_shape the accent fill, and
 * live_button the signs that a click is taken. Nothing here attaches a click handler, so the
 * caller adds one to the element it gets back.
 */
#include "widgets/answer_buttons.hpp"

#include <string>
#include <utility>

#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::composer {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;

namespace {

constexpr float kHoverOpacity = 0.85f;

// The answer button's box and label, without the pointer cursor.
ui::Div button_box(ui::ElementId id, std::string_view label) {
    // The label is copied into a string, so the view has to live only for the call.
    return ui::div()
        .id(std::move(id))
        .padding_x(ui::rems(0.75f))
        .padding_y(ui::rems(0.25f))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(0.75f))
        .child(ui::text(std::string(label)));
}

}  // namespace

ui::Div answer_button(ui::ElementId id, std::string_view label) {
    return button_box(std::move(id), label).cursor(ui::Cursor::PointingHand);
}

// Starts from button_box, not answer_button, which would bring the pointer cursor before
// live_button grants it.
ui::Div accent_button_shape(ui::ElementId id, std::string_view label) {
    return button_box(std::move(id), label)
        .font_weight(ui::FontWeight::Semibold)
        .bg(theme_color(slot::accent))
        .text_color(theme_color(slot::accent_text));
}

ui::Div live_button(ui::Div button) {
    return std::move(button).cursor(ui::Cursor::PointingHand).hover({.opacity = kHoverOpacity});
}

ui::Div accept_answer_button(ui::ElementId id, std::string_view label) {
    return live_button(accent_button_shape(std::move(id), label));
}

ui::Div deny_answer_button(ui::ElementId id, std::string_view label) {
    // The faint text is the colour at rest; the hover style replaces it and adds the wash.
    return answer_button(std::move(id), label)
        .text_color(theme_color(slot::text_faint))
        .hover({.background = theme_color(slot::hover), .text_color = theme_color(slot::danger)});
}

ui::Div refuse_answer_button(ui::ElementId id, std::string_view label) {
    return answer_button(std::move(id), label)
        .border(1.0f, theme_color(slot::border))
        .text_color(theme_color(slot::text_secondary))
        .hover({.background = theme_color(slot::hover)});
}

}  // namespace vantorel::composer
