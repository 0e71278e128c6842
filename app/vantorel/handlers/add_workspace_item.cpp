// Enter in the workspace input: the input line becomes a planner item of the active tab.

#include "account/feature_telemetry.hpp"
#include "state/root_view.hpp"
#include "state/window_services.hpp"
#include "vantorel_core/planner/calendar.hpp"
#include "vantorel_core/store/json_file.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::shell {

namespace {

void send_usage_event(std::string_view feature, vantorel_core::Json metadata) {
    account::track_feature(feature, metadata, installed_window_services().start_thread);
}

}  // namespace

void RootView::add_workspace_item() {
    const std::string line(vantorel_core::trim(input));
    if (line.empty()) return;
    {
        std::lock_guard lock(workspace->mutex);
        vantorel_core::WorkspaceStore& store = workspace->store;
        switch (workspace_tab) {
            case vantorel_core::WorkspaceTab::Todo: {
                vantorel_core::TodoInput todo = vantorel_core::split_todo_due(line);
                const bool has_due = todo.due.has_value();
                if (!vantorel_core::trim(todo.text).empty()) {
                    store.todos.push_back({std::move(todo.text), false, std::move(todo.due), std::nullopt, 0});
                }
                send_usage_event("workspace.todo.add", {{"has_due", has_due}});
                break;
            }
            case vantorel_core::WorkspaceTab::Kanban:
                // A board without columns takes nothing, but the attempt is still counted.
                store.kanban_add(0, line);
                send_usage_event("workspace.kanban.add", vantorel_core::Json::object());
                break;
            case vantorel_core::WorkspaceTab::Calendar:
                // A line that does not start with a date, or holds nothing after the date and time, is no event.
                if (auto event = vantorel_core::parse_event_input(line)) {
                    const bool has_time = event->time.has_value();
                    store.calendar_add(event->date, event->time, event->title);
                    send_usage_event("workspace.calendar.event_add", {{"has_time", has_time}});
                }
                break;
            case vantorel_core::WorkspaceTab::Dashboard:
                break;
        }
    }
    clear_input();
}

}  // namespace vantorel::shell
