#pragma once
// Style pieces the sidebar's rows and panels share.

#include <string>
#include <string_view>
#include <utility>

#include "platform/ui/element.hpp"
#include "platform/ui/label_style.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::sidebar {

// A row's label that takes the room the row leaves and cuts its text short with an ellipsis.
inline platform::ui::Div fill_ellipsis(platform::ui::Div d) {
    return platform::ui::truncate(std::move(d).flex_grow(1).flex_basis(platform::ui::px(0)));
}

// The same for names that differ at their end (files numbered one after another): "…" takes the middle.
inline platform::ui::Div fill_ellipsis_middle(platform::ui::Div d) {
    return platform::ui::truncate_middle(std::move(d).flex_grow(1).flex_basis(platform::ui::px(0)));
}

// A small glyph button at the end of a row; the pointer over it brings a wash and brighter text.
inline platform::ui::Div row_button(platform::ui::ElementId id, const char* glyph) {
    namespace ui = platform::ui;
    return ui::div()
        .id(std::move(id))
        .flex_none()
        .padding_x(ui::rems(0.25f))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(0.75f))
        .hover({.background = frame::theme_color(frame::slot::hover),
                .text_color = frame::theme_color(frame::slot::text_secondary)})
        .child(ui::text(glyph));
}

// A row button kept hidden, in the faint text colour, until the pointer is over the row's `group`.
inline platform::ui::Div shown_on_row_hover(platform::ui::Div button, std::string group) {
    return std::move(button)
        .text_color(frame::theme_color(frame::slot::text_faint))
        .opacity(0)
        .group_hover(std::move(group), {.opacity = 1.0f});
}

// The two black shadows every context menu of the sidebar and the side panel casts.
inline platform::ui::Div menu_shadows(platform::ui::Div panel) {
    const platform::ui::Color shade{0, 0, 0, 0.1f};
    return std::move(panel)
        .shadow({.color = shade, .offset = {0, 4}, .blur = 6, .spread = -1})
        .shadow({.color = shade, .offset = {0, 2}, .blur = 4, .spread = -2});
}

// A panel's centred note that it has nothing to show: a faint glyph over the faint small text `key`.
inline platform::ui::Div empty_state(vantorel_core::Language language, const char* glyph,
                                     std::string_view key) {
    namespace ui = platform::ui;
    return ui::div()
        .flex()
        .flex_col()
        .items_center()
        .justify_center()
        .h_full()
        .padding_y(ui::rems(2))
        .gap(ui::rems(0.25f))
        .child(ui::div().text_color(frame::theme_color(frame::slot::text_faint)).child(ui::text(glyph)))
        .child(ui::div()
                   .text_size(ui::rems(0.75f))
                   .text_color(frame::theme_color(frame::slot::text_faint))
                   .child(ui::text(std::string(vantorel_core::i18n_lookup(language, key)))));
}

}  // namespace vantorel::sidebar
