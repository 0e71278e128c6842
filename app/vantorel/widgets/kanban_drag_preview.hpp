#pragma once
// The chip the window draws under the pointer while a kanban card is dragged: the card's title on a small
// rounded chip in the current theme's colours.

#include <string>

#include "platform/ui/element.hpp"

namespace vantorel::dialogs {

struct KanbanDragPreview {
    std::string title;  // a copy of the dragged card's title

    // Read anew in every frame of the drag, so a change of theme recolours the chip.
    platform::ui::Div render() const;
};

}  // namespace vantorel::dialogs
