// Enter in the workspace input: the input line becomes a planner item of the active tab.

#include "account/feature_telemetry.hpp"
#include "state/root_view.hpp"
#include "state/window_services.hpp"
#include "vantorel_core/planner/calendar.hpp"
#include "vantorel_core/store/json_file.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::shell {

namespace {

// The callers below hold the workspace mutex, so nothing called from here may wait for it. They
// pass flags such as has_due or an empty object, not the text that was typed.
void send_usage_event(std::string_view feature, vantorel_core::Json metadata) {
    account::track_feature(feature, metadata, installed_window_services().start_thread);
}

}  // namespace

void RootView::add_workspace_item() {
    // A copy of its own, since the input is cleared at the end. A line of blanks trims to nothing
    // and returns at once, leaving the input and an earlier refusal as they are.
    const std::string line(vantorel_core::trim(input));
    if (line.empty()) return;
    // A line that does not read is not added: the input keeps it, and says which field is wrong.
    std::optional<vantorel_core::ItemField> refused;
    {
        // The lock covers the change to the store; a refusal is only noted in a local and reaches
        // the view after the lock is released.
        std::lock_guard lock(workspace->mutex);
        vantorel_core::WorkspaceStore& store = workspace->store;
        switch (workspace_tab) {
            case vantorel_core::WorkspaceTab::Todo: {
                // The result holds either the field that could not be read or the finished item,
                // so once the first is ruled out the std::get below cannot throw.
                auto todo = vantorel_core::split_todo_due(line);
                if (const auto* field = std::get_if<vantorel_core::ItemField>(&todo)) {
                    refused = *field;
                    break;
                }
                auto& item = std::get<vantorel_core::TodoInput>(todo);
                // Taken before the due date is moved into the store, so the event does not depend
                // on a moved-from value.
                const bool has_due = item.due.has_value();
                store.todos.push_back({std::move(item.text), false, std::move(item.due), std::nullopt, 0});
                send_usage_event("workspace.todo.add", {{"has_due", has_due}});
                break;
            }
            // Nothing is parsed here, so a line cannot be refused: it goes whole to column 0.
            case vantorel_core::WorkspaceTab::Kanban:
                // A board without columns takes nothing, but the attempt is still counted.
                store.kanban_add(0, line);
                send_usage_event("workspace.kanban.add", vantorel_core::Json::object());
                break;
            case vantorel_core::WorkspaceTab::Calendar: {
                auto event = vantorel_core::parse_event_input(line);
                if (const auto* field = std::get_if<vantorel_core::ItemField>(&event)) {
                    refused = *field;
                    break;
                }
                auto& item = std::get<vantorel_core::EventInput>(event);
                const bool has_time = item.time.has_value();
                store.events.push_back({std::move(item.date), std::move(item.time), std::move(item.title), std::nullopt});
                send_usage_event("workspace.calendar.event_add", {{"has_time", has_time}});
                break;
            }
            // Adds nothing, but is no refusal either, so the input is still cleared below.
            case vantorel_core::WorkspaceTab::Dashboard:
                break;
        }
    }
    if (refused) {
        // Keeps the untrimmed input, which is exactly the text still standing in the field.
        workspace_input_refused.emplace(input, *refused);
        return;
    }
    workspace_input_refused.reset();
    clear_input();
}

}  // namespace vantorel::shell
