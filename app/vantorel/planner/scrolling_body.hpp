#pragma once
// The body of a workspace tab that can hold more than the tab's room.

#include <utility>

#include "platform/ui/element.hpp"

namespace vantorel::planner {

// Takes the room the tab leaves under its strip and scrolls `content` there, by the wheel and by the scroll
// bar along its right edge, once the content is taller; the content keeps its own height.
inline platform::ui::Div scrolling_body(platform::ui::ElementId id, platform::ui::Div content) {
    namespace ui = platform::ui;
    return ui::div()
        .id(std::move(id))
        .flex()
        .flex_col()
        .flex_1()
        .min_h(ui::px(0))
        .overflow_y_scroll()
        .child(std::move(content).flex_none());
}

}  // namespace vantorel::planner
