#pragma once
// The workspace planner's data (todos, the kanban board, calendar events) in "workspace.json", shared by
// every window and every MCP server process; writers hold "workspace.lock" while they write.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "vantorel_core/planner/calendar.hpp"
#include "vantorel_core/planner/kanban.hpp"
#include "vantorel_core/store/json_file.hpp"

namespace vantorel_core {

struct TodoItem {
    std::string text;
    bool done = false;
    std::optional<std::string> due;
    std::optional<std::uint8_t> label;
    std::uint8_t priority = 0;  // 0 none, 1..3 shown as P1..P3

    bool operator==(const TodoItem&) const = default;
};

struct CalendarEvent {
    std::string date;
    std::optional<std::string> time;
    std::string title;
    std::optional<std::uint8_t> label;

    bool operator==(const CalendarEvent&) const = default;
};

// One of the six status labels that todos, cards and events share.
struct StatusLabel {
    std::string_view text;
    std::uint32_t rgb;
};
inline constexpr std::array<StatusLabel, 6> status_labels{{
    {"긴급", 0xE5484D},
    {"진행", 0xF5A623},
    {"완료", 0x30A46C},
    {"아이디어", 0x3E63DD},
    {"보류", 0x8B8D98},
    {"검토", 0x8E4EC6},
}};
// none → 0 → 1 … → 5 → none; a stored value above 5 becomes none.
std::optional<std::uint8_t> next_status_label(std::optional<std::uint8_t> label);

struct WorkspaceStore {
    std::vector<TodoItem> todos;
    KanbanBoard kanban = KanbanBoard::make_default();
    std::vector<CalendarEvent> events;

    bool operator==(const WorkspaceStore&) const = default;

    // Appends a card to a column; false (nothing changed) for a missing column or a blank title.
    bool kanban_add(std::size_t column, std::string_view title);
    // The board listing: "[title]" and "  n: card" lines per column, "  (없음)" for an empty column.
    std::string kanban_text() const;
    // Appends an event after reading the date (or a date and time), the optional time and the title
    // (`read_event`); the date and time are stored as "YYYY-MM-DD" and "HH:MM". The new event's index, or the
    // field refused (nothing added).
    std::variant<std::size_t, ItemField> calendar_add(std::string_view date, std::optional<std::string_view> time,
                                                      std::string_view title);
    // The events by date and time, each line with its stored index; "(이벤트 없음)" when there are none.
    std::string calendar_text() const;
    bool remove_event(std::size_t index);
    void remove_todo(std::size_t index);
};

void remove_done_todos(WorkspaceStore& store);

std::filesystem::path workspace_json_path();
// "workspace.lock" beside "workspace.json".
std::filesystem::path workspace_lock_path(const std::filesystem::path& workspace_path);
// nullopt when the file is missing or not a valid store (an unreadable file is kept as ".bad").
std::optional<WorkspaceStore> load_workspace_store(const std::filesystem::path& path);
// Writes through "workspace.<pid>.ws.tmp"; takes no lock.
Status save_workspace_store(const std::filesystem::path& path, const WorkspaceStore& store);

Json workspace_store_to_json(const WorkspaceStore& store);
WorkspaceStore decode_workspace_store(const Json& value);

}  // namespace vantorel_core
