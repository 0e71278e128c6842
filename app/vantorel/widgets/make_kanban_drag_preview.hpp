#pragma once
// The drag constructor of a kanban card: what the window draws under the pointer while the card is dragged.
// It runs no listener frame and changes nothing: the drop, and what it does to the board, belong to the board.
//
// Usage, on a card:   div().id("kb-card", i).on_drag<KanbanDrag>(drag, make_kanban_drag_preview(card.title))

#include <string>

#include "platform/ui/element.hpp"

namespace vantorel::handlers {

// Holds the title the card showed when it was built. The window calls it in every frame of the drag; each
// call draws a fresh chip from that copy in the current theme, so no state outlives the drag.
class KanbanDragPreviewMaker {
  public:
    explicit KanbanDragPreviewMaker(std::string title) : title_(std::move(title)) {}

    template <class Payload>
    platform::ui::Div operator()(const Payload&) const {
        return render();
    }
    platform::ui::Div render() const;

  private:
    std::string title_;
};

KanbanDragPreviewMaker make_kanban_drag_preview(std::string title);

}  // namespace vantorel::handlers
