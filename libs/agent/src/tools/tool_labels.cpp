#include "agent/tools/tool_labels.hpp"

#include <array>

#include <fmt/core.h>

#include "agent/tools/tool_arguments.hpp"
#include "base/utf8.hpp"
#include "vantorel_core/text/text.hpp"

namespace agent {

namespace {

// Limits the argument's value alone; the tool name, the brackets and the ellipsis come on top.
constexpr std::size_t kLabelChars = 50;

const char* main_argument_key(std::string_view name) {
    if (name == "bash") return "command";
    if (name == "grep" || name == "glob" || name == "astgrep") return "pattern";
    if (name == "read_file" || name == "edit_file" || name == "write_file" || name == "list_dir") return "path";
    return nullptr;
}

std::optional<std::string> plan_item(const Json& element) {
    if (element.is_string()) return element.get<std::string>();
    if (!element.is_object()) return std::nullopt;
    // The first key present decides: an object whose "step" is a number yields nothing, even if
    // its "content" holds text.
    for (const char* key : {"step", "content", "text", "title"}) {
        auto found = element.find(key);
        if (found == element.end()) continue;
        if (!found->is_string()) return std::nullopt;
        return found->get<std::string>();
    }
    return std::nullopt;
}

}  // namespace

bool is_plan_todo_tool(std::string_view name) {
    static constexpr std::array<std::string_view, 10> names = {
        "plan", "Plan", "todo_add", "TodoRead", "todo_list", "TodoWrite", "exit_plan", "todo_update", "todo_remove",
        "update_plan"};
    for (std::string_view known : names)
        if (known == name) return true;
    return false;
}

std::vector<std::string> plan_items(const Json& arguments) {
    std::vector<std::string> items;
    if (!arguments.is_object()) return items;
    const Json* list = nullptr;
    for (const char* key : {"plan", "todos", "items", "steps"}) {
        auto found = arguments.find(key);
        if (found != arguments.end()) {
            list = &*found;
            break;
        }
    }
    if (!list || !list->is_array()) return items;
    for (const Json& element : *list) {
        auto item = plan_item(element);
        if (!item) continue;
        // A line break becomes a space so that an item stays on one bullet of the reply. Blank
        // items are dropped next, but the ones kept are not trimmed.
        for (char& c : *item)
            if (c == '\n') c = ' ';
        if (vantorel_core::trim(*item).empty()) continue;
        items.push_back(std::move(*item));
    }
    return items;
}

namespace {

std::string raw_tool_call_label(std::string_view name, const Json& arguments) {
    if (is_plan_todo_tool(name)) {
        const auto items = plan_items(arguments);
        if (items.empty()) return "plan/todo update";
        if (items.size() == 1) return fmt::format("plan/todo · {}", items.front());
        // Three items show as the first one followed by "+2".
        return fmt::format("plan/todo · {} +{}", items.front(), items.size() - 1);
    }
    const char* key = main_argument_key(name);
    const std::string* value = key ? text_argument(arguments, key) : nullptr;
    if (!value) return std::string(name);
    if (vantorel_core::char_count(*value) > kLabelChars)
        return fmt::format("{}({}…)", name, vantorel_core::first_chars(*value, kLabelChars));
    return fmt::format("{}({})", name, *value);
}

}  // namespace

// The label stands on the card's one line of the stored answer: a heredoc's lines or a marker the
// command holds would otherwise read as text, results or cards of their own.
std::string tool_call_label(std::string_view name, const Json& arguments) {
    return vantorel_core::single_line_label(raw_tool_call_label(name, arguments));
}

ToolOutput plan_todo_reply(std::string_view name, const Json& arguments) {
    std::string text =
        "Plan/todo tool call noted. Vantorel does not expose todo_* tools; continue in normal text. The user manages "
        "To-Do items directly in the Workspace UI.";
    const auto items = plan_items(arguments);
    if (items.empty()) {
        text += fmt::format("\n\nTool: {}", name);
    } else {
        text += "\n\nItems:\n";
        for (std::size_t i = 0; i < items.size(); ++i) text += (i ? "\n- " : "- ") + items[i];
    }
    return ToolOutput::success(std::move(text));
}

}  // namespace agent
