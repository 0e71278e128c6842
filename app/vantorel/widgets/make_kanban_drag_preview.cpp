/*
 * Keeps the card's title by value and builds a new chip from a copy of it on every render call.
 */
#include "widgets/make_kanban_drag_preview.hpp"

#include "widgets/kanban_drag_preview.hpp"

namespace vantorel::handlers {

platform::ui::Div KanbanDragPreviewMaker::render() const {
    return dialogs::KanbanDragPreview{title_}.render();
}

KanbanDragPreviewMaker make_kanban_drag_preview(std::string title) {
    return KanbanDragPreviewMaker(std::move(title));
}

}  // namespace vantorel::handlers
