/*
 * Lays out half of a diff row as a fixed marker column followed by the line's text, coloured only
 * when that side changed.
 */
#include "widgets/diff_split_cell.hpp"

#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::dialogs {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;

// `marker`, `text_color` and `background` have no effect unless `changed` is set. The marker
// column is there either way, so changed and unchanged text starts at the same x. An absent line
// becomes one space, which keeps a text line's height.
ui::Div diff_split_cell(std::optional<std::string> line, bool changed, std::string marker, ui::Color text_color,
                        ui::Color background) {
    return ui::div()
        .flex()
        .flex_row()
        .flex_1()
        .min_w(ui::px(0))
        .items_start()
        .padding_x(ui::rems(0.25f))
        .text_size(ui::rems(0.75f))
        .font_family(ui::FontFamily::Mono)
        .when(changed, [&](ui::Div d) { return std::move(d).bg(background).text_color(text_color); })
        .when(!changed, [](ui::Div d) { return std::move(d).text_color(theme_color(slot::text_muted)); })
        .child(ui::div()
                   .flex_none()
                   .w(ui::px(kDiffMarkerWidthPx))
                   .child(ui::text(changed ? std::move(marker) : std::string(" "))))
        .child(ui::div().min_w(ui::px(0)).child(ui::text(line ? std::move(*line) : std::string(" "))));
}

}  // namespace vantorel::dialogs
