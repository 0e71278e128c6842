/*
 * Describes the workspace tools to a caller and carries out their calls on a store. A call passes
 * through the source, which takes the workspace's mutex, to one dispatcher that picks the branch
 * by name, checks the JSON arguments and then edits or prints the store. Bad arguments come back
 * as failure texts that say what would be accepted, and the store is left unchanged in those
 * cases. Tool names and argument keys appear both in the descriptions and in the dispatcher, and
 * the two must agree.
 */
#include "vantorel_core/planner/workspace_tools.hpp"

#include <fmt/format.h>

#include <variant>

#include "vantorel_core/text/text.hpp"

namespace vantorel_core {

namespace {

Json schema(std::initializer_list<std::pair<const char*, Json>> properties, std::vector<std::string> required) {
    Json props = Json::object();
    for (const auto& [name, tool_spec] : properties) props[name] = tool_spec;
    Json out = Json::object();
    out["type"] = "object";
    out["properties"] = props;
    // The key is left out when nothing is required, so the two list tools get a schema without it.
    if (!required.empty()) out["required"] = required;
    return out;
}

// A JSON number without fraction or exponent in 0 … 2^64-1.
std::optional<std::uint64_t> non_negative_integer(const Json& arguments, const char* key) {
    if (!arguments.is_object()) return std::nullopt;
    auto it = arguments.find(key);
    if (it == arguments.end()) return std::nullopt;
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    // The library also counts unsigned numbers as integers, but those have returned above. What is
    // left is signed storage, which can still hold a value of 0 or more when the Json was built in
    // code. A number such as 3.0 is stored as floating point and gives none.
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(it->get<std::int64_t>());
    return std::nullopt;
}

// A JSON number without fraction or exponent that fits a signed 64-bit integer.
std::optional<std::int64_t> signed_integer(const Json& arguments, const char* key) {
    if (!arguments.is_object()) return std::nullopt;
    auto it = arguments.find(key);
    if (it == arguments.end()) return std::nullopt;
    if (it->is_number_integer() && !it->is_number_unsigned()) return it->get<std::int64_t>();
    // The bound is tested while the value is still unsigned; converting 2^63 first would turn it
    // negative.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(it->get<std::uint64_t>());
    return std::nullopt;
}

// The pointer refers into arguments, so it is valid only while they live unchanged. A missing key
// and a value of another type both give null, and callers report both as missing.
const std::string* string_argument(const Json& arguments, const char* key) {
    if (!arguments.is_object()) return nullptr;
    auto it = arguments.find(key);
    if (it == arguments.end() || !it->is_string()) return nullptr;
    return it->get_ptr<const std::string*>();
}

std::size_t as_index(std::uint64_t value) {
    // Clamps where size_t is narrower than 64 bits. A plain cast there would turn 2^32 into 0 and
    // pick the first item, while SIZE_MAX fails the range checks that follow.
    return value > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(value);
}

// The "column" argument when it is a whole number naming a column of the board.
std::optional<std::size_t> column_argument(const WorkspaceStore& store, const Json& arguments) {
    const std::optional<std::uint64_t> column = non_negative_integer(arguments, "column");
    if (!column || *column >= store.kanban.columns.size()) return std::nullopt;
    return as_index(*column);
}

// The refusal of an argument given with the wrong JSON type: the field, the type it needs, and the start of
// what came (in ASCII, so that the cut never splits a character).
std::string wrong_type(std::string_view field, std::string_view needed, const Json& given) {
    constexpr std::size_t shown = 80;
    std::string value = given.dump(-1, ' ', true);
    if (value.size() > shown) value = value.substr(0, shown) + "…";
    return fmt::format("잘못된 {}: {}이어야 함(받은 값: {})", field, needed, value);
}

std::string column_error(const WorkspaceStore& store) {
    // Handled apart because size() - 1 would wrap around on an empty board and print a huge upper
    // bound.
    if (store.kanban.columns.empty()) return "잘못된 column: 칼럼 없음";
    return fmt::format("잘못된 column: 0~{} 중 하나의 정수", store.kanban.columns.size() - 1);
}

}  // namespace

Json integer_param(std::string_view description) {
    Json out = Json::object();
    out["type"] = "integer";
    out["description"] = description;
    return out;
}

Json string_param_2(std::string_view description) {
    Json out = Json::object();
    out["type"] = "string";
    out["description"] = description;
    return out;
}

// The texts name columns 0~2, as on the default board, but calls are checked against the columns
// the store really has. Changing the default board means changing these texts too.
std::vector<ToolSpec> workspace_tools() {
    return {
        {"kanban_add", "칸반 카드 추가(column 0~2, title)",
         schema({{"column", integer_param("0~2")}, {"title", string_param_2("카드")}}, {"column", "title"})},
        {"kanban_move", "칸반 카드 이동(column,index,delta=-1/+1)",
         schema({{"column", integer_param("컬럼")}, {"index", integer_param("인덱스")}, {"delta", integer_param("-1/+1")}},
                {"column", "index", "delta"})},
        {"kanban_list", "칸반 조회", schema({}, {})},
        {"calendar_add", "캘린더 이벤트 추가(date YYYY-MM-DD, title, 선택 time HH:MM)",
         schema({{"date", string_param_2("YYYY-MM-DD")},
                 {"time", string_param_2("HH:MM(24h, 선택)")},
                 {"title", string_param_2("제목")}},
                {"date", "title"})},
        {"calendar_remove", "캘린더 이벤트 삭제(index)", schema({{"index", integer_param("인덱스")}}, {"index"})},
        {"calendar_list", "캘린더 이벤트 조회", schema({}, {})},
    };
}

ToolOutput workspace_tool_call(WorkspaceStore& store, std::string_view name, const Json& arguments) {
    if (name == "kanban_add") {
        if (!arguments.is_object()) return ToolOutput::failure("잘못된 인자: 객체가 아님");
        const std::string* title = string_argument(arguments, "title");
        if (title == nullptr) return ToolOutput::failure("title 누락");
        const std::optional<std::size_t> column = column_argument(store, arguments);
        if (!column) return ToolOutput::failure(column_error(store));
        // The column has been checked already, so a refusal by kanban_add can only mean a blank
        // title.
        if (!store.kanban_add(*column, *title)) return ToolOutput::failure("빈 title");
        return ToolOutput::success(fmt::format("카드 추가: {}", *title));
    }
    if (name == "kanban_move") {
        if (!arguments.is_object()) return ToolOutput::failure("잘못된 인자: 객체가 아님");
        const std::optional<std::size_t> column = column_argument(store, arguments);
        if (!column) return ToolOutput::failure(column_error(store));
        const std::vector<KanbanCard>& cards = store.kanban.columns[*column].cards;
        const std::optional<std::uint64_t> index = non_negative_integer(arguments, "index");
        // Comes before the range check, whose message prints cards.size() - 1 and needs at least
        // one card.
        if (cards.empty()) return ToolOutput::failure(fmt::format("잘못된 index: 칼럼 {}에 카드 없음", *column));
        if (!index || *index >= cards.size())
            return ToolOutput::failure(fmt::format("잘못된 index: 칼럼 {}에서 0~{} 중 하나의 정수", *column, cards.size() - 1));
        const std::optional<std::int64_t> delta = signed_integer(arguments, "delta");
        const std::int64_t target = delta ? static_cast<std::int64_t>(*column) + *delta : -1;
        // Copied, not referenced: shift_card moves the card out of this column, and the title is
        // still needed for the reply.
        const std::string title = cards[as_index(*index)].title;
        // A step off the board moves nothing: the card is at that edge already.
        if ((delta == -1 && target < 0) || (delta == 1 && static_cast<std::size_t>(target) >= store.kanban.columns.size()))
            return ToolOutput::failure(fmt::format("이동 없음: {}은(는) 이미 {} 칼럼 [{}]에 있음", title,
                                                   *delta < 0 ? "첫" : "마지막", store.kanban.columns[*column].title));
        // Past this point delta is -1 or 1 and target is a column of the board. So the narrowing
        // cast below loses nothing, shift_card has no reason to refuse, and target can index the
        // columns for the reply. A delta of 0 ends here.
        if (!delta || (*delta != -1 && *delta != 1))
            return ToolOutput::failure(fmt::format("잘못된 delta: -1 또는 1의 정수로, 칼럼 {}에서 0~{} 안의 칼럼으로",
                                                   *column, store.kanban.columns.size() - 1));
        store.kanban.shift_card(*column, as_index(*index), static_cast<std::int32_t>(*delta));
        return ToolOutput::success(fmt::format("이동 완료: {} → [{}]", title,
                                               store.kanban.columns[static_cast<std::size_t>(target)].title));
    }
    if (name == "kanban_list") return ToolOutput::success(store.kanban_text());
    if (name == "calendar_add") {
        const std::string* date = string_argument(arguments, "date");
        if (date == nullptr) return ToolOutput::failure("date 누락");
        const std::string* title = string_argument(arguments, "title");
        if (title == nullptr) return ToolOutput::failure("title 누락");
        // A missing or null time is no time; any other value that is not a text is refused, never dropped.
        std::optional<std::string_view> time;
        // Calling find is fine at this point, since the date and title lookups succeed only when
        // arguments is an object.
        if (auto given = arguments.find("time"); given != arguments.end() && !given->is_null()) {
            if (!given->is_string()) return ToolOutput::failure(wrong_type("time", "문자열 HH:MM", *given));
            // A blank text counts as no time as well. The view points into arguments, which
            // outlive the calendar_add call.
            if (const std::string& t = given->get_ref<const std::string&>(); !trim(t).empty()) time = t;
        }
        auto added = store.calendar_add(*date, time, *title);
        if (const ItemField* refused = std::get_if<ItemField>(&added)) {
            // The refused field chooses the message. Date and Time have their own; what remains is
            // reported as a blank title.
            switch (*refused) {
                case ItemField::Date:
                    return ToolOutput::failure(
                        fmt::format("잘못된 date: 달력에 있는 날짜 YYYY-MM-DD(연도 0001~9999) 또는 "
                                    "YYYY-MM-DDTHH:MM이 아님: \"{}\"", *date));
                case ItemField::Time:
                    // The date argument may carry a time of its own, as in YYYY-MM-DDTHH:MM.
                    // Without a time argument the refused time came from there, so the date is
                    // quoted instead.
                    return ToolOutput::failure(
                        fmt::format("잘못된 time: 00:00~23:59의 HH:MM이 아님(date의 시각과 다르면 안 됨): \"{}\"",
                                    time ? *time : *date));
                default:
                    return ToolOutput::failure("빈 title");
            }
        }
        const std::size_t index = std::get<std::size_t>(added);
        // The date is read from the stored event rather than the argument, so the reply shows what
        // was saved.
        return ToolOutput::success(fmt::format("이벤트 #{} 추가: {} {}", index, store.events[index].date, *title));
    }
    if (name == "calendar_remove") {
        auto index = non_negative_integer(arguments, "index");
        // The index is the number calendar_list prints, not the line's place in that sorted list.
        // A missing, negative or fractional value and one past the end share this one message.
        if (!index || !store.remove_event(as_index(*index))) return ToolOutput::failure("잘못된 index");
        return ToolOutput::success(fmt::format("이벤트 #{} 삭제", *index));
    }
    if (name == "calendar_list") return ToolOutput::success(store.calendar_text());
    return ToolOutput::failure(fmt::format("알 수 없는 워크스페이스 툴: {}", name));
}

ToolOutput WorkspaceToolSource::call_tool(std::string_view name, const Json& arguments) {
    // Held for the whole call, so the checks, the edit and the reply text all see the same store.
    // An index checked against a column's size could otherwise be stale by the time the card is
    // moved.
    std::lock_guard lock(workspace_->mutex);
    return workspace_tool_call(workspace_->store, name, arguments);
}

}  // namespace vantorel_core
