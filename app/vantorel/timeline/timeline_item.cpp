/*
 * Turns a message index into one timeline row: a padded wrapper around the drawn message. The
 * active pane's rows come from root.messages and can carry the search highlight, while rows for a
 * given pane number come from root.pane_messages and never do. The two renderer functions package
 * these paths as callbacks that enter the root view through its handle at each call, so messages
 * are read when a row is drawn.
 */
#include "timeline/timeline_item.hpp"

#include <algorithm>

#include "state/root_view.hpp"
#include "vantorel_core/state/conversation_search.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "timeline/chat_message.hpp"

namespace vantorel::conversation {

namespace ui = platform::ui;
namespace slot = frame::slot;
using shell::RootView;

std::optional<std::size_t> highlighted_search_message(const RootView& root) {
    if (!root.search_open) return std::nullopt;
    const std::vector<std::size_t> matches = root.search_matches();
    if (matches.empty()) return std::nullopt;
    // The selection is clamped to the last match: with 3 matches and a selection of 5, match 2 is
    // used. The empty check above must stay first, since size() - 1 would wrap around at zero.
    return vantorel_core::visible_message_index(root,
                                                matches[std::min(root.search_selection, matches.size() - 1)]);
}

namespace {

// The spacing between two messages is the padding below each row.
ui::Div item_wrapper(std::size_t index) {
    return ui::div()
        .id(ui::ElementId("timeline-item", index))
        .padding({.bottom = ui::rems(0.75f)})
        .w_full()
        .min_w(ui::px(0));
}

}  // namespace

ui::Div render_timeline_item(RootView& root, std::size_t index, std::optional<std::size_t> highlighted,
                             handlers::RootContext& cx) {
    if (index >= root.messages.size()) return ui::div();
    ui::Div wrapper = item_wrapper(index);
    // An empty optional equals no index, so without a match no row is marked.
    if (highlighted == index) {
        wrapper = std::move(wrapper)
                      .rounded(ui::rems(0.375f))
                      .bg(frame::theme_color(slot::selected))
                      .border_widths({.left = 2})
                      .border_color(frame::theme_color(slot::accent));
    }
    return std::move(wrapper).child(
        render_chat_message(root, root.active_pane, index, root.messages[index], cx));
}

ui::Div render_pane_timeline_item(RootView& root, std::size_t index, std::uint64_t pane,
                                  handlers::RootContext& cx) {
    // The pane is tested first because the second test already indexes pane_messages with it.
    if (pane >= root.pane_messages.size() || index >= root.pane_messages[pane].size()) return ui::div();
    return item_wrapper(index).child(render_chat_message(root, pane, index, root.pane_messages[pane][index], cx));
}

// The highlight is captured by value, so a changed search selection shows only through a new
// renderer.
std::function<ui::Div(std::size_t)> timeline_item_renderer(handlers::RootHandle root,
                                                           std::optional<std::size_t> highlighted) {
    return [root = std::move(root), highlighted](std::size_t index) {
        std::optional<ui::Div> item;
        root.update([&](RootView& view, handlers::RootContext& cx) {
            item.emplace(render_timeline_item(view, index, highlighted, cx));
        });
        return item ? std::move(*item) : ui::div();
    };
}

std::function<ui::Div(std::size_t)> pane_timeline_item_renderer(handlers::RootHandle root, std::uint64_t pane) {
    return [root = std::move(root), pane](std::size_t index) {
        // Stays empty unless update runs the callback; the row is then a bare div.
        std::optional<ui::Div> item;
        root.update([&](RootView& view, handlers::RootContext& cx) {
            item.emplace(render_pane_timeline_item(view, index, pane, cx));
        });
        return item ? std::move(*item) : ui::div();
    };
}

}  // namespace vantorel::conversation
