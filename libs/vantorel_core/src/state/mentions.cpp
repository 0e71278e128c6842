// File mentions in the composer: a word that begins with "@" at the end of the composer text is a mention
// being written; completing it keeps "@" and the file's name in the text and the full path aside.

#include <algorithm>
#include <string>

#include "base/utf8.hpp"
#include "vantorel_core/state/app_state.hpp"

namespace vantorel_core {
namespace {

// The last word of the text runs from after its last blank to the end, wherever the cursor is.
std::size_t last_word_start(std::string_view text) {
    std::size_t blank = text.rfind(' ');
    return blank == std::string_view::npos ? 0 : blank + 1;
}

}  // namespace

std::optional<std::string> AppState::mention_query() const {
    // While the planner is shown the composer's text is a line of its tab, where "@" names a due date.
    if (!show_workbench) return std::nullopt;
    std::string_view word = std::string_view(input).substr(last_word_start(input));
    if (word.empty() || word.front() != '@')
        return std::nullopt;
    std::string_view typed = word.substr(1);
    if (typed.find('@') != std::string_view::npos)
        return std::nullopt;
    return std::string(typed);
}

void AppState::insert_file_mention(std::string_view path) {
    std::size_t word_start = last_word_start(input);
    if (word_start >= input.size() || input[word_start] != '@')
        return;
    std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    input.resize(word_start);
    input += '@';
    // The composer holds text; the real bytes of a name that is not UTF-8 stay in `mentioned_files`.
    input += to_valid_utf8(name);
    input += ' ';
    // The caret follows the inserted name, so typing goes on after the mention rather than inside it.
    input_caret_to_end();
    if (std::find(mentioned_files.begin(), mentioned_files.end(), path) == mentioned_files.end())
        mentioned_files.emplace_back(path);
}

}  // namespace vantorel_core
