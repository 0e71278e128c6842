#pragma once
// The inside of ListState: measured heights and the scroll anchor (an item and an offset into it).

#include <functional>
#include <optional>
#include <vector>

#include "platform/ui/list.hpp"

namespace platform::ui {

struct ListStateImpl {
    ListAlignment alignment = ListAlignment::Top;
    ItemHeights item_heights = ItemHeights::Varying;
    float overdraw = 0;
    std::vector<float> heights;  // < 0: not measured
    std::size_t top_item = 0;
    float top_offset = 0;
    bool follow_end = false;  // the view sticks to the end (bottom-aligned lists, scroll_to_end)
    std::optional<std::size_t> reveal;
    bool scrollbar_drag = false;
    // The content height when the drag began: the thumb maps against it while content keeps arriving.
    std::optional<float> drag_content;
    bool scrolled = false;  // by the wheel, since the last frame
    std::function<void(const ListScrollEvent&)> scroll_handler;

    // From the last frame.
    bool laid_out = false;
    float viewport = 0;
    float content = 0;
    float width = 0;
    std::size_t first_visible = 0, visible_end = 0;
    std::size_t rendered = 0;
    bool last_at_bottom = false;

    float estimate() const;
    float height_of(std::size_t i) const;
    float offset_of(std::size_t i) const;
    float scroll_top() const { return offset_of(top_item) + top_offset; }
    float total() const;
    // The content height scroll fractions map against: the noted one during a scrollbar drag.
    float fraction_content() const { return drag_content.value_or(total()); }
    void set_scroll_top(float px);
};

}  // namespace platform::ui
