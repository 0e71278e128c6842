#include "handlers/planner_item_handlers.hpp"

#include <mutex>

#include "state/root_view.hpp"
#include "vantorel_core/planner/workspace_store.hpp"

namespace vantorel::handlers {

namespace {

using vantorel_core::CalendarEvent;
using vantorel_core::KanbanBoard;
using vantorel_core::KanbanCard;
using vantorel_core::TodoItem;
using vantorel_core::WorkspaceStore;

// Runs `change` on the store under its lock.
template <class Change>
void with_store(shell::RootView& view, Change&& change) {
    // The lock lasts until `change` returns. Pointers from the lookups point into the store's
    // vectors, so they must not be kept longer, and `change` must not call another handler that
    // takes this mutex.
    std::lock_guard lock(view.workspace->mutex);
    change(view.workspace->store);
}

// The todo at `index` when it is still the one the row showed.
TodoItem* todo_at(WorkspaceStore& store, std::size_t index, const std::string& text) {
    if (index >= store.todos.size() || store.todos[index].text != text) return nullptr;
    return &store.todos[index];
}

// The card at (column, index) when it is still the one the control was built for.
KanbanCard* card_at(KanbanBoard& board, std::size_t column, std::size_t index, std::uint64_t card_id) {
    // The column is tested before its cards are reached, and the index before the id, so neither
    // subscript runs past its list.
    if (column >= board.columns.size()) return nullptr;
    auto& cards = board.columns[column].cards;
    if (index >= cards.size() || cards[index].id != card_id) return nullptr;
    return &cards[index];
}

// All three fields must agree. Two events without a time match on that field, while one without a
// time never matches one at a set time.
CalendarEvent* event_at(WorkspaceStore& store, std::size_t index, const EventIdentity& identity) {
    if (index >= store.events.size()) return nullptr;
    CalendarEvent& event = store.events[index];
    if (event.date != identity.date || event.time != identity.time || event.title != identity.title) return nullptr;
    return &event;
}

}  // namespace

void clear_done_todos(shell::RootView& view) {
    with_store(view, [](WorkspaceStore& store) { vantorel_core::remove_done_todos(store); });
}

// Changes the view's own flag and not the store, so it takes no lock.
void toggle_hide_done_todos(shell::RootView& view) { view.hide_done_todos = !view.hide_done_todos; }

void toggle_todo_done(shell::RootView& view, std::size_t index, const std::string& text) {
    with_store(view, [&](WorkspaceStore& store) {
        if (TodoItem* todo = todo_at(store, index, text)) todo->done = !todo->done;
    });
}

void cycle_todo_label(shell::RootView& view, std::size_t index, const std::string& text) {
    with_store(view, [&](WorkspaceStore& store) {
        if (TodoItem* todo = todo_at(store, index, text)) todo->label = vantorel_core::next_status_label(todo->label);
    });
}

void cycle_todo_priority(shell::RootView& view, std::size_t index, const std::string& text) {
    with_store(view, [&](WorkspaceStore& store) {
        if (TodoItem* todo = todo_at(store, index, text)) {
            // Steps 0, 1, 2, 3 and back to 0, as (3 + 1) % 4 is 0. A stored value above 3 also
            // lands in range: 5 becomes 2.
            todo->priority = static_cast<std::uint8_t>((todo->priority + 1u) % 4u);
        }
    });
}

void delete_todo(shell::RootView& view, std::size_t index, const std::string& text) {
    with_store(view, [&](WorkspaceStore& store) {
        // The lookup serves as a yes or no here; the index stays right for the removal because the
        // lock is still held.
        if (todo_at(store, index, text)) store.remove_todo(index);
    });
}

void drop_card_on_column(shell::RootView& view, std::size_t column, const KanbanDragPayload& dragged) {
    with_store(view, [&](WorkspaceStore& store) {
        KanbanBoard& board = store.kanban;
        if (!card_at(board, dragged.column, dragged.index, dragged.card_id)) return;
        // The size is read before the move, so a drop on the card's own column still counts the
        // dragged card: with three cards, `end` is 3.
        const std::size_t end = column < board.columns.size() ? board.columns[column].cards.size() : 0;
        board.move_card(dragged.column, dragged.index, column, end);
    });
}

void drop_card_on_card(shell::RootView& view, std::size_t column, std::size_t index, std::uint64_t card_id,
                       const KanbanDragPayload& dragged) {
    with_store(view, [&](WorkspaceStore& store) {
        KanbanBoard& board = store.kanban;
        if (!card_at(board, dragged.column, dragged.index, dragged.card_id)) return;
        // Both ends are checked, since either card may have moved since the frame. `index` is the
        // target's place before the dragged card is taken out, which matters when both share a
        // column.
        if (!card_at(board, column, index, card_id)) return;
        board.move_card(dragged.column, dragged.index, column, index);
    });
}

void shift_card_left(shell::RootView& view, std::size_t column, std::size_t index, std::uint64_t card_id) {
    with_store(view, [&](WorkspaceStore& store) {
        // The outer columns are left to shift_card, which is called for column 0 with -1 too.
        if (card_at(store.kanban, column, index, card_id)) store.kanban.shift_card(column, index, -1);
    });
}

void shift_card_right(shell::RootView& view, std::size_t column, std::size_t index, std::uint64_t card_id) {
    with_store(view, [&](WorkspaceStore& store) {
        if (card_at(store.kanban, column, index, card_id)) store.kanban.shift_card(column, index, +1);
    });
}

void cycle_card_label(shell::RootView& view, std::size_t column, std::size_t index, std::uint64_t card_id) {
    with_store(view, [&](WorkspaceStore& store) {
        if (KanbanCard* card = card_at(store.kanban, column, index, card_id)) {
            card->label = vantorel_core::next_status_label(card->label);
        }
    });
}

void delete_kanban_card(shell::RootView& view, std::size_t column, std::size_t index, std::uint64_t card_id) {
    with_store(view, [&](WorkspaceStore& store) {
        if (!card_at(store.kanban, column, index, card_id)) return;
        auto& cards = store.kanban.columns[column].cards;
        // Later cards move down one index, so a control built earlier for the card at 2 fails the
        // id check in card_at once card 1 is gone.
        cards.erase(cards.begin() + static_cast<std::ptrdiff_t>(index));
    });
}

void cycle_event_label(shell::RootView& view, std::size_t index, const EventIdentity& identity) {
    with_store(view, [&](WorkspaceStore& store) {
        if (CalendarEvent* event = event_at(store, index, identity)) {
            event->label = vantorel_core::next_status_label(event->label);
        }
    });
}

void delete_calendar_event(shell::RootView& view, std::size_t index, const EventIdentity& identity) {
    with_store(view, [&](WorkspaceStore& store) {
        if (event_at(store, index, identity)) store.remove_event(index);
    });
}

}  // namespace vantorel::handlers
