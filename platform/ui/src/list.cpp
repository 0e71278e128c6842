/*
 * Holds a list's scroll position as an item index plus a pixel offset into that item, and converts
 * between this anchor and pixel positions by adding up row heights. Rows without a measured height
 * count at an estimate, so totals and offsets shift as measurements arrive. Resets, splices and
 * remeasure write -1 to mark rows unmeasured. While follow_end is set, scroll_by and
 * scroll_fraction work from the end of the content and ignore the anchor.
 */
#include <algorithm>

#include "list_state.hpp"

namespace platform::ui {

// A uniform list takes its first measured height for every row; a varying one averages the
// measured heights, so 10, -1 and 30 give 20. With nothing measured the result is 24.
float ListStateImpl::estimate() const {
    float sum = 0;
    std::size_t n = 0;
    for (float h : heights) {
        if (h >= 0) {
            if (item_heights == ItemHeights::Uniform) {
                return h;
            }
            sum += h;
            ++n;
        }
    }
    return n ? sum / static_cast<float>(n) : 24.0f;
}

float ListStateImpl::height_of(std::size_t i) const {
    if (i < heights.size() && heights[i] >= 0 && item_heights == ItemHeights::Varying) {
        return heights[i];
    }
    return estimate();
}

float ListStateImpl::offset_of(std::size_t index) const {
    if (item_heights == ItemHeights::Uniform) {
        return static_cast<float>(index) * estimate();
    }
    float est = estimate(), y = 0;
    for (std::size_t i = 0; i < index && i < heights.size(); ++i) {
        y += heights[i] >= 0 ? heights[i] : est;
    }
    return y;
}

float ListStateImpl::total() const {
    return offset_of(heights.size());
}

void ListStateImpl::set_scroll_top(float px) {
    float max_top = std::max(0.0f, total() - viewport);
    px = std::clamp(px, 0.0f, max_top);
    if (item_heights == ItemHeights::Uniform) {
        // The floor of 1 keeps the division below defined when the measured height is zero.
        float h = std::max(1.0f, estimate());
        top_item = std::min(heights.empty() ? 0 : heights.size() - 1, static_cast<std::size_t>(px / h));
        top_offset = px - static_cast<float>(top_item) * h;
        return;
    }
    float est = estimate(), y = 0;
    std::size_t i = 0;
    // With heights 10, 20 and 30, a viewport of 20 and px 25, the loop stops at item 1 with y =
    // 10, which leaves an offset of 15.
    for (; i < heights.size(); ++i) {
        float h = heights[i] >= 0 ? heights[i] : est;
        if (y + h > px) {
            break;
        }
        y += h;
    }
    top_item = std::min(i, heights.empty() ? 0 : heights.size() - 1);
    top_offset = std::max(0.0f, px - y);
}

ListState::ListState(std::size_t count, ListAlignment alignment, float overdraw_px, ItemHeights heights)
    : impl_(std::make_shared<ListStateImpl>()) {
    impl_->alignment = alignment;
    impl_->item_heights = heights;
    impl_->overdraw = overdraw_px;
    reset(count);
}

std::size_t ListState::item_count() const {
    return impl_->heights.size();
}

void ListState::reset(std::size_t count) {
    impl_->heights.assign(count, -1.0f);
    impl_->top_item = 0;
    impl_->top_offset = 0;
    impl_->follow_end = impl_->alignment == ListAlignment::Bottom;
    impl_->reveal.reset();
    impl_->scrollbar_drag = false;
    impl_->drag_content.reset();
}

void ListState::reset_keeping_position(std::size_t count) {
    // reset clears these three, so they are read first; a pending reveal and a scrollbar drag stay
    // cleared.
    const std::size_t top = impl_->top_item;
    const float offset = impl_->top_offset;
    const bool follow_end = impl_->follow_end;
    reset(count);
    if (count == 0) return;
    impl_->top_item = std::min(top, count - 1);
    impl_->top_offset = top < count ? offset : 0.0f;
    impl_->follow_end = follow_end;
}

void ListState::splice(std::size_t start, std::size_t end, std::size_t count) {
    auto& h = impl_->heights;
    const std::size_t had = h.size();
    // Clamping end before start turns a reversed range, or one past the last item, into an empty
    // range, so the call only inserts.
    end = std::min(end, h.size());
    start = std::min(start, end);
    h.erase(h.begin() + static_cast<std::ptrdiff_t>(start), h.begin() + static_cast<std::ptrdiff_t>(end));
    h.insert(h.begin() + static_cast<std::ptrdiff_t>(start), count, -1.0f);
    std::size_t& top = impl_->top_item;
    if (had == 0) {
        // An empty list had no item at the top of its view: the first items fill it from their start.
        top = 0;
        impl_->top_offset = 0;
    } else if (top >= end) {
        // Replacing [1, 3) with 4 items moves an anchor at 5 to 5 - 2 + 4 = 7.
        top = top - (end - start) + count;  // the anchor item moves with the items put before it
    } else if (top >= start) {
        top = start;
        impl_->top_offset = 0;
    }
    if (!h.empty()) {
        top = std::min(top, h.size() - 1);
    } else {
        top = 0;
    }
}

void ListState::remeasure(std::size_t index) {
    if (index < impl_->heights.size()) {
        impl_->heights[index] = -1.0f;
    }
}

void ListState::scroll_to_reveal_item(std::size_t index) {
    if (index >= impl_->heights.size()) {
        return;
    }
    // Only the request is stored; the anchor stays where it is. This and scroll_to_end each cancel
    // the other, so the later call wins.
    impl_->reveal = index;
    impl_->follow_end = false;
}

void ListState::scroll_to_end() {
    impl_->follow_end = true;
    impl_->reveal.reset();
}

void ListState::scroll_by(float pixels) {
    ListStateImpl& s = *impl_;
    // The anchor may be out of date while the view follows the end, so the starting point is
    // computed from the total.
    float top = s.follow_end ? std::max(0.0f, s.total() - s.viewport) : s.scroll_top();
    s.follow_end = false;
    s.set_scroll_top(top + pixels);
    // Reaching the end within half a pixel makes a bottom-aligned list follow it again; a
    // top-aligned list does not resume.
    if (s.alignment == ListAlignment::Bottom && s.scroll_top() >= s.total() - s.viewport - 0.5f) {
        s.follow_end = true;
    }
}

std::optional<bool> ListState::is_at_bottom() const {
    const ListStateImpl& s = *impl_;
    // No answer is given before the first layout or when the content fits the viewport.
    if (!s.laid_out || s.content <= s.viewport) {
        return std::nullopt;
    }
    return s.last_at_bottom;
}

std::size_t ListState::first_visible_index() const {
    return impl_->first_visible;
}

void ListState::set_scroll_handler(std::function<void(const ListScrollEvent&)> handler) {
    impl_->scroll_handler = std::move(handler);
}

float ListState::scroll_fraction() const {
    const ListStateImpl& s = *impl_;
    float range = s.fraction_content() - s.viewport;
    if (range <= 0) {
        return 0;
    }
    float top = s.follow_end ? range : s.scroll_top();
    return std::clamp(top / range, 0.0f, 1.0f);
}

void ListState::set_scroll_fraction(float fraction) {
    ListStateImpl& s = *impl_;
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    float range = std::max(0.0f, s.fraction_content() - s.viewport);
    s.follow_end = fraction >= 1.0f && s.alignment == ListAlignment::Bottom;
    // With a drag height of 1000 and a viewport of 200, fraction 0.5 asks for 400 even if the
    // total has since grown to 2000.
    s.set_scroll_top(fraction * range);
}

bool ListState::scrollbar_drag() const {
    return impl_->scrollbar_drag;
}
void ListState::set_scrollbar_drag(bool dragging) {
    ListStateImpl& s = *impl_;
    // Repeated true calls during one drag keep the height noted at its start.
    if (dragging && !s.scrollbar_drag) {
        s.drag_content = s.total();
    } else if (!dragging) {
        s.drag_content.reset();
    }
    s.scrollbar_drag = dragging;
}
float ListState::content_height() const {
    return impl_->content;
}
float ListState::viewport_height() const {
    return impl_->viewport;
}
std::size_t ListState::rendered_item_count() const {
    return impl_->rendered;
}

}  // namespace platform::ui
