#pragma once
// What the controls of the todo rows, the kanban cards and columns and the calendar event rows do to the
// window's workspace store. Each runs as a listener on the window's root view, holds the store's lock for its
// one change and leaves saving to the update loop; the caller redraws.
//
// A control names its item by the index it had in the frame's snapshot and by what identifies it (a todo's
// text, a card's id, an event's date, time and title). The store can change between the frame and the click
// (the window reloads workspace.json that an MCP server process wrote), so the change runs only when the item
// at that index is still the same one: otherwise nothing changes, as for an index that no longer exists.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

// The value a dragged kanban card carries from the press to the release.
struct KanbanDragPayload {
    std::uint64_t column = 0;
    std::uint64_t index = 0;
    std::uint64_t card_id = 0;
};

// The stored fields that identify a calendar event.
struct EventIdentity {
    std::string date;
    std::optional<std::string> time;
    std::string title;
};

// --- Todos ----------------------------------------------------------------------------------------------
// "todo-clear-done": removes every done todo; the others keep their order.
void clear_done_todos(shell::RootView& view);
// "todo-hide-done": flips `hide_done_todos`.
void toggle_hide_done_todos(shell::RootView& view);
void toggle_todo_done(shell::RootView& view, std::size_t index, const std::string& text);
// none → 0 → … → 5 → none.
void cycle_todo_label(shell::RootView& view, std::size_t index, const std::string& text);
// (priority + 1) mod 4.
void cycle_todo_priority(shell::RootView& view, std::size_t index, const std::string& text);
void delete_todo(shell::RootView& view, std::size_t index, const std::string& text);

// --- Kanban ---------------------------------------------------------------------------------------------
// A drop on a column's own area: the card goes to the end of that column.
void drop_card_on_column(shell::RootView& view, std::size_t column, const KanbanDragPayload& dragged);
// A drop on a card: the dragged card lands just before it, in its column.
void drop_card_on_card(shell::RootView& view, std::size_t column, std::size_t index, std::uint64_t card_id,
                       const KanbanDragPayload& dragged);
void shift_card_left(shell::RootView& view, std::size_t column, std::size_t index, std::uint64_t card_id);
void shift_card_right(shell::RootView& view, std::size_t column, std::size_t index, std::uint64_t card_id);
void cycle_card_label(shell::RootView& view, std::size_t column, std::size_t index, std::uint64_t card_id);
void delete_kanban_card(shell::RootView& view, std::size_t column, std::size_t index, std::uint64_t card_id);

// --- Calendar events ------------------------------------------------------------------------------------
void cycle_event_label(shell::RootView& view, std::size_t index, const EventIdentity& event);
void delete_calendar_event(shell::RootView& view, std::size_t index, const EventIdentity& event);

}  // namespace vantorel::handlers
