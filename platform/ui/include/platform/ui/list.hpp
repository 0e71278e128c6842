#pragma once
// Virtual lists: only the items in view (plus an overdraw) are built; measured heights are kept in ListState.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/element.hpp"

namespace platform::ui {

enum class ListAlignment : std::uint8_t { Top, Bottom };
enum class ItemHeights : std::uint8_t { Varying, Uniform };

struct ListScrollEvent {
    std::size_t first_visible = 0;
    std::size_t visible_end = 0;  // one past the last item in view
    std::size_t count = 0;
    bool at_bottom = false;
};

struct ListStateImpl;

// Shared state of one virtual list; copies refer to the same list.
class ListState {
  public:
    ListState(std::size_t count, ListAlignment alignment, float overdraw_px,
              ItemHeights heights = ItemHeights::Varying);

    std::size_t item_count() const;
    // Forgets every measurement and the scroll position; also ends a scrollbar drag.
    void reset(std::size_t count);
    // Forgets every measurement but keeps the scroll position: the item at the top of the view (the last
    // one when fewer remain) and how far it is scrolled; also ends a scrollbar drag.
    void reset_keeping_position(std::size_t count);
    // Replaces items [start, end) with `count` new ones; items in view keep their place on screen.
    void splice(std::size_t start, std::size_t end, std::size_t count);
    void remeasure(std::size_t index);
    void scroll_to_reveal_item(std::size_t index);
    void scroll_to_end();
    void scroll_by(float pixels);
    // None while the list was not laid out or its content fits the viewport.
    std::optional<bool> is_at_bottom() const;
    std::size_t first_visible_index() const;
    void set_scroll_handler(std::function<void(const ListScrollEvent&)> handler);
    // 0 at the top, 1 at the bottom; for custom scrollbars.
    float scroll_fraction() const;
    void set_scroll_fraction(float fraction);
    bool scrollbar_drag() const;
    // Starting a drag notes the content height; until it ends, scroll fractions map against that height,
    // so content that arrives meanwhile does not move the thumb under the pointer.
    void set_scrollbar_drag(bool dragging);
    float content_height() const;
    float viewport_height() const;
    // How many items the last frame built (visible plus overdraw).
    std::size_t rendered_item_count() const;

    const std::shared_ptr<ListStateImpl>& impl() const { return impl_; }

  private:
    std::shared_ptr<ListStateImpl> impl_;
};

struct ListBinding {
    ListState state;
    std::function<Div(std::size_t index)> render_item;
    std::vector<std::pair<std::size_t, Element>>
        frame_items;  // what the last frame built, kept for its listeners
};

// A list that builds items on demand; give it a size (flex_1, h_full…) like any box.
Div list(ListState state, std::function<Div(std::size_t index)> render_item);

}  // namespace platform::ui
