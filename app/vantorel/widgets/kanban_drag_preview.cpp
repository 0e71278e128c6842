#include "widgets/kanban_drag_preview.hpp"

#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::dialogs {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;

ui::Div KanbanDragPreview::render() const {
    // No width limit: a long title makes a wide chip, an empty one a chip of padding only.
    return ui::div()
        .id("kanban-drag-preview")
        .padding_x(ui::rems(0.5f))
        .padding_y(ui::rems(0.25f))
        .rounded(ui::rems(0.375f))
        .bg(theme_color(slot::hover))
        .text_size(ui::rems(0.75f))
        .text_color(theme_color(slot::text_secondary))
        .child(ui::outside_text(title));
}

}  // namespace vantorel::dialogs
