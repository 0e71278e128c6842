#pragma once
// The listener bodies of the timeline's texts: selection by press and drag, link opening on a plain click,
// the long-text expand buttons and the tool card's fold.

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "conversation/selectable_text.hpp"
#include "conversation/styled_text.hpp"

namespace platform::ui {
template <class T>
class Context;
}
namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

// A left press at `index` of the text at (pane, message, segment): Shift keeps the anchor of a selection in
// the same pane; otherwise a new selection starts there. The focus moves to the point either way.
void press_selectable_text(shell::RootView& view, std::uint64_t pane, std::uint64_t message,
                           std::uint64_t segment, std::size_t index, bool shift);
// A move with the left button held over that text: the focus follows within the selection's pane. True when
// the focus moved.
bool drag_selectable_text(shell::RootView& view, std::uint64_t pane, std::uint64_t message,
                          std::uint64_t segment, std::size_t index);
// A left release at `index`: on a plain click (no selection, or a collapsed one) the first link under the
// index opens (a failure to open it shows in the toast) and the selection is cleared. True when a link opened.
bool release_selectable_text(shell::RootView& view, const std::vector<conversation::LinkSpan>& links,
                             std::size_t index, platform::ui::Context<shell::RootView>& cx);
// An expand button: the text at (message, segment) of pane `pane`'s list is shown whole from now on. The
// whole text of an assistant message (segment kWholeMessageSegment) is shown with the whole text of every
// one of its segments.
void expand_text(shell::RootView& view, std::uint64_t pane, std::uint64_t message, std::uint64_t segment);
// A tool card header: opens a closed card and closes an open one.
void toggle_tool_card(shell::RootView& view, std::tuple<std::uint64_t, std::uint64_t, std::uint64_t> card);

}  // namespace vantorel::handlers
