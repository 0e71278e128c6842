/*
 * Keeps the timeline's text selection and its unfolded texts and cards in the root view. A press
 * sets the selection, a drag moves only its focus, and the release compares anchor with focus to
 * tell a click from a drag, so the three depend on running in that order. Points are compared as
 * (message, segment, index) while the pane is stored once per selection. Unfolding is membership
 * in a set: a listed key is shown open.
 */
#include "handlers/timeline_text.hpp"

#include "conversation/shown_text.hpp"
#include "handlers/open_with_shell.hpp"
#include "handlers/pane_message_list.hpp"
#include "platform/ui/entity.hpp"
#include "state/root_view.hpp"

namespace vantorel::handlers {

using conversation::TimelinePoint;
using conversation::TimelineSelection;

void press_selectable_text(shell::RootView& view, std::uint64_t pane, std::uint64_t message,
                           std::uint64_t segment, std::size_t index, bool shift) {
    const TimelinePoint point{message, segment, index};
    auto& selection = view.timeline_selection;
    // A missing selection, or one in another pane, starts afresh even with Shift. With the anchor
    // at (2, 0, 5), a Shift press at (4, 0, 1) keeps that anchor; a plain press there makes anchor
    // and focus equal, which the release reads as a click.
    if (!(shift && selection && selection->pane == pane)) selection = TimelineSelection{pane, point, point};
    selection->focus = point;
}

bool drag_selectable_text(shell::RootView& view, std::uint64_t pane, std::uint64_t message,
                          std::uint64_t segment, std::size_t index) {
    auto& selection = view.timeline_selection;
    const TimelinePoint point{message, segment, index};
    // Points carry no pane, so the pane has to be compared separately. An unchanged focus returns
    // false, which spares a redraw for moves that stay on one index.
    if (!selection || selection->pane != pane || selection->focus == point) return false;
    selection->focus = point;
    return true;
}

bool release_selectable_text(shell::RootView& view, const std::vector<conversation::LinkSpan>& links,
                             std::size_t index, platform::ui::Context<shell::RootView>& cx) {
    const auto& selection = view.timeline_selection;
    // A drag that comes back to its starting point is collapsed again and so counts as a click.
    if (selection && selection->anchor != selection->focus) return false;  // the end of a drag
    for (const auto& link : links) {
        // The range is half-open: a link over 4 to 9 answers for indices 4 to 8, and 9 belongs to
        // the text after it.
        if (link.range.start <= index && index < link.range.end) {
            open_with_shell_from_window(link.url, cx);
            view.timeline_selection.reset();
            return true;
        }
    }
    return false;
}

void expand_text(shell::RootView& view, std::uint64_t pane, std::uint64_t message, std::uint64_t segment) {
    view.expanded_texts.insert({message, segment});
    if (segment != conversation::kWholeMessageSegment) return;
    const std::vector<vantorel_core::ChatMessage>* list = pane_message_list(view, pane);
    // The message number is an index into the pane's list, so it is checked against the size
    // before the role is read.
    if (list == nullptr || message >= list->size() || (*list)[message].role != vantorel_core::ChatRole::Assistant)
        return;
    const auto segments = conversation::cached_message_segments(view.segment_cache, view.language,
                                                                (*list)[message].text, conversation::LongText::Whole);
    // Inserting a key that is already in the set changes nothing, so segments unfolded one by one
    // earlier need no check.
    for (std::uint64_t i = 0; i < segments->size(); ++i) view.expanded_texts.insert({message, i});
}

void toggle_tool_card(shell::RootView& view, std::tuple<std::uint64_t, std::uint64_t, std::uint64_t> card) {
    // The erase returns how many keys it removed; 0 means the card was closed, so it is added.
    if (view.expanded_tool_cards.erase(card) == 0) view.expanded_tool_cards.insert(card);
}

}  // namespace vantorel::handlers
