#include "vantorel_core/planner/workspace_store.hpp"

#include <unistd.h>

#include <algorithm>
#include <numeric>

#include "vantorel_core/planner/calendar.hpp"
#include "vantorel_core/store/data_dir.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel_core {

// Steps through a cycle: none, 0, 1 and so on to the last entry of status_labels, then none again.
std::optional<std::uint8_t> next_status_label(std::optional<std::uint8_t> label) {
    if (!label) return 0;
    // The comparison also catches a label beyond the table, which decoding lets in because it
    // takes any 8-bit number; such a label goes back to none.
    if (*label >= status_labels.size() - 1) return std::nullopt;
    return static_cast<std::uint8_t>(*label + 1);
}

// Trimming only decides whether the title is blank; the text is stored as given, outer spaces
// included.
bool WorkspaceStore::kanban_add(std::size_t column, std::string_view title) {
    if (column >= kanban.columns.size() || trim(title).empty()) return false;
    // The new card takes the current next_id, and the counter rises only after the card is in. A
    // refused call uses up no id.
    kanban.columns[column].cards.push_back({kanban.next_id, std::string(title), std::nullopt});
    ++kanban.next_id;
    return true;
}

std::string WorkspaceStore::kanban_text() const {
    std::string out;
    for (std::size_t c = 0; c < kanban.columns.size(); ++c) {
        const KanbanColumn& column = kanban.columns[c];
        if (c > 0) out += '\n';
        out += "[" + column.title + "]\n";
        if (column.cards.empty()) {
            out += "  (없음)";
            continue;
        }
        for (std::size_t i = 0; i < column.cards.size(); ++i) {
            if (i > 0) out += '\n';
            // The number is the card's position in its own column, starting again at 0 in each
            // one. It is not the card's id, and it is what kanban_move takes as index.
            out += "  " + std::to_string(i) + ": " + column.cards[i].title;
        }
    }
    return out;
}

// Returns the new event's index, or the field that read_event refused, in which case nothing is
// added. Events are appended, not sorted in, so the indexes of earlier events stay valid.
std::variant<std::size_t, ItemField> WorkspaceStore::calendar_add(std::string_view date,
                                                                  std::optional<std::string_view> time,
                                                                  std::string_view title) {
    auto read = read_event(date, time, title);
    if (const ItemField* refused = std::get_if<ItemField>(&read)) return *refused;
    EventInput& event = std::get<EventInput>(read);
    events.push_back({std::move(event.date), std::move(event.time), std::move(event.title), std::nullopt});
    return events.size() - 1;
}

std::string WorkspaceStore::calendar_text() const {
    if (events.empty()) return "(이벤트 없음)";
    // Positions are sorted instead of the events, since each line must show the index that
    // remove_event takes. If event 0 is on 2024-05-02 and event 1 on 2024-05-01, the lines start
    // with 1 and then 0.
    std::vector<std::size_t> order(events.size());
    std::iota(order.begin(), order.end(), 0);
    // Dates and times are compared as text, which matches calendar order for zero-padded
    // YYYY-MM-DD and HH:MM. The stable sort leaves events with equal date and time in the order
    // they were added.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (events[a].date != events[b].date) return events[a].date < events[b].date;
        return events[a].time.value_or("") < events[b].time.value_or("");
    });
    std::string out;
    for (std::size_t i : order) {
        if (!out.empty()) out += '\n';
        const CalendarEvent& e = events[i];
        out += std::to_string(i) + ": " + (e.time ? e.date + " " + *e.time : e.date) + " " + e.title;
    }
    return out;
}

bool WorkspaceStore::remove_event(std::size_t index) {
    if (index >= events.size()) return false;
    // Later events move down by one: after removing 1 from three events, the former 2 is 1. A
    // caller that removes several by index must go from the highest down or list them again.
    events.erase(events.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

// An index out of range is ignored without a report, unlike in remove_event.
void WorkspaceStore::remove_todo(std::size_t index) {
    if (index < todos.size()) todos.erase(todos.begin() + static_cast<std::ptrdiff_t>(index));
}

void remove_done_todos(WorkspaceStore& store) {
    std::erase_if(store.todos, [](const TodoItem& todo) { return todo.done; });
}

std::filesystem::path workspace_json_path() { return data_dir() / "workspace.json"; }

std::filesystem::path workspace_lock_path(const std::filesystem::path& workspace_path) {
    // Works on a copy and swaps only the last extension, so workspace.json gives workspace.lock in
    // the same directory.
    std::filesystem::path lock = workspace_path;
    return lock.replace_extension("lock");
}

namespace {

// An empty optional is written as an explicit null, so the key is present in every saved record.
Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }
Json optional_label(const std::optional<std::uint8_t>& label) { return label ? Json(*label) : Json(nullptr); }

// A missing field and a null one both read as none; a value of another type is left to
// decode_string to judge.
std::optional<std::string> decode_optional_text(const Json* value) {
    if (value == nullptr || value->is_null()) return std::nullopt;
    return decode_string(*value);
}

std::optional<std::uint8_t> decode_optional_label(const Json* value) {
    if (value == nullptr || value->is_null()) return std::nullopt;
    return decode_u8(*value);
}

TodoItem decode_todo(const Json& value) {
    RecordReader r(value, {"text", "done", "due", "label", "priority"});
    // The positional form may leave off `priority`, or `label` and `priority`, but nothing before them.
    if (value.is_array() && value.size() < 3) throw DecodeError("todo: too few fields");
    TodoItem todo;
    todo.text = decode_string(r.required("text"));
    todo.done = decode_bool(r.required("done"));
    todo.due = decode_optional_text(r.find("due"));
    todo.label = decode_optional_label(r.find("label"));
    if (const Json* p = r.find("priority")) todo.priority = decode_u8(*p);
    return todo;
}

// The other records' positional forms must hold every field.
void require_all_positions(const Json& value, std::size_t fields) {
    // Only the array form is counted. An object passes, and its missing fields are dealt with by
    // the required and find calls of each decoder.
    if (value.is_array() && value.size() != fields) throw DecodeError("wrong number of fields");
}

KanbanCard decode_card(const Json& value) {
    require_all_positions(value, 3);
    RecordReader r(value, {"id", "title", "label"});
    return {decode_u64(r.required("id")), decode_string(r.required("title")), decode_optional_label(r.find("label"))};
}

KanbanColumn decode_column(const Json& value) {
    require_all_positions(value, 2);
    RecordReader r(value, {"title", "cards"});
    return {decode_string(r.required("title")), decode_array<KanbanCard>(r.required("cards"), decode_card)};
}

KanbanBoard decode_board(const Json& value) {
    require_all_positions(value, 2);
    RecordReader r(value, {"columns", "next_id"});
    KanbanBoard board;
    board.columns = decode_array<KanbanColumn>(r.required("columns"), decode_column);
    board.next_id = decode_u64(r.required("next_id"));
    return board;
}

CalendarEvent decode_event(const Json& value) {
    require_all_positions(value, 4);
    RecordReader r(value, {"date", "time", "title", "label"});
    return {decode_string(r.required("date")), decode_optional_text(r.find("time")),
            decode_string(r.required("title")), decode_optional_label(r.find("label"))};
}

}  // namespace

// Each object is filled before it is pushed or assigned, because Json stores a copy: a field set
// on item after the push would not reach the array.
Json workspace_store_to_json(const WorkspaceStore& store) {
    Json todos = Json::array();
    for (const TodoItem& t : store.todos) {
        Json item = Json::object();
        item["text"] = t.text;
        item["done"] = t.done;
        item["due"] = optional_text(t.due);
        item["label"] = optional_label(t.label);
        item["priority"] = t.priority;
        todos.push_back(item);
    }
    Json columns = Json::array();
    for (const KanbanColumn& column : store.kanban.columns) {
        Json cards = Json::array();
        for (const KanbanCard& card : column.cards) {
            Json c = Json::object();
            c["id"] = card.id;
            c["title"] = card.title;
            c["label"] = optional_label(card.label);
            cards.push_back(c);
        }
        Json col = Json::object();
        col["title"] = column.title;
        col["cards"] = cards;
        columns.push_back(col);
    }
    Json kanban = Json::object();
    kanban["columns"] = columns;
    kanban["next_id"] = store.kanban.next_id;
    Json events = Json::array();
    for (const CalendarEvent& e : store.events) {
        Json event = Json::object();
        event["date"] = e.date;
        event["time"] = optional_text(e.time);
        event["title"] = e.title;
        event["label"] = optional_label(e.label);
        events.push_back(event);
    }
    Json out = Json::object();
    out["todos"] = todos;
    out["kanban"] = kanban;
    out["events"] = events;
    return out;
}

WorkspaceStore decode_workspace_store(const Json& value) {
    require_all_positions(value, 3);
    // The names are listed in positional order, so reordering them would change what an array-form
    // store means.
    RecordReader r(value, {"todos", "kanban", "events"});
    WorkspaceStore store;
    store.todos = decode_array<TodoItem>(r.required("todos"), decode_todo);
    store.kanban = decode_board(r.required("kanban"));
    store.events = decode_array<CalendarEvent>(r.required("events"), decode_event);
    return store;
}

std::optional<WorkspaceStore> load_workspace_store(const std::filesystem::path& path) {
    std::function<WorkspaceStore(const Json&)> decode = decode_workspace_store;
    return read_json_file(path, decode);
}

Status save_workspace_store(const std::filesystem::path& path, const WorkspaceStore& store) {
    return write_json_atomic_with(path, workspace_store_to_json(store), [](const std::filesystem::path& target) {
        // The process id goes into the temporary name, so two processes saving at once do not
        // write to the same one. For workspace.json and process 42 it is workspace.42.ws.tmp.
        std::filesystem::path temp = target;
        return temp.replace_extension(std::to_string(::getpid()) + ".ws.tmp");
    });
}

}  // namespace vantorel_core
