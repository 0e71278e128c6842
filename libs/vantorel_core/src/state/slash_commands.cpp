#include "vantorel_core/state/slash_commands.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

#include "vantorel_core/state/selection_wrap.hpp"
#include "vantorel_core/state/app_state.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel_core {
namespace {

// Titles are matched lower-cased ("MCP 서버" by "mcp"); they are lowered once, not on every keystroke.
const std::array<std::string, kSlashCommands.size()>& lowered_titles() {
    static const auto titles = [] {
        std::array<std::string, kSlashCommands.size()> out;
        for (std::size_t i = 0; i < kSlashCommands.size(); ++i)
            out[i] = to_lower(kSlashCommands[i].title);
        return out;
    }();
    return titles;
}

}  // namespace

std::vector<std::size_t> AppState::slash_matches() const {
    std::vector<std::size_t> rows;
    // While the planner is shown the composer's text is a line of its tab, never a command.
    if (!show_workbench) return rows;
    std::string_view text = input;
    // Only a single word after the slash opens the popup; a blank ends it (other white space does not).
    if (text.empty() || text.front() != '/' || text.find(' ', 1) != std::string_view::npos)
        return rows;
    std::string query = to_lower(text.substr(1));
    for (std::size_t i = 0; i < kSlashCommands.size(); ++i) {
        // The row is found by what it shows too: its title in the window's language ("/sess" for
        // "New session"), besides its name and built-in title.
        if (kSlashCommands[i].name.find(query) != std::string_view::npos ||
            lowered_titles()[i].find(query) != std::string::npos ||
            to_lower(i18n_lookup(language, kSlashCommands[i].title_key)).find(query) != std::string::npos)
            rows.push_back(i);
    }
    return rows;
}

void AppState::move_slash_selection(std::int32_t delta) {
    std::size_t count = slash_matches().size();
    if (count > 0)
        slash_selection = wrapped_selection(slash_selection, delta, count);
}

std::optional<std::string_view> AppState::accept_slash_command() {
    std::vector<std::size_t> rows = slash_matches();
    if (rows.empty())
        return std::nullopt;
    std::string_view name = kSlashCommands[rows[std::min(slash_selection, rows.size() - 1)]].name;
    slash_selection = 0;
    // A command word is never a message: the composer empties whatever the command does.
    run_builtin_slash(name);
    input.clear();
    input_caret_to_end();
    return name;
}

bool AppState::run_builtin_slash(std::string_view name) {
    if (name == "new") {
        // The window starts the session: a turn still running in the pane has to be stopped first.
    } else if (name == "compact") {
        compact_messages();
    } else if (name == "clear") {
        messages.clear();
        older_messages.clear();
    } else if (name == "review") {
        open_review_tab();
    } else if (name != "mcp" && name != "fork") {
        // "fork" is the window's: it saves the conversation left behind around the new session.
        return false;
    }
    return true;
}

void AppState::compact_messages() {
    if (messages.size() <= kMessagesKeptByCompact)
        return;
    auto first_kept = messages.end() - static_cast<std::ptrdiff_t>(kMessagesKeptByCompact);
    older_messages.insert(older_messages.end(), std::make_move_iterator(messages.begin()),
                          std::make_move_iterator(first_kept));
    messages.erase(messages.begin(), first_kept);
}

}  // namespace vantorel_core
