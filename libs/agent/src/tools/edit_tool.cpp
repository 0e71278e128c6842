// edit_file: exact text replacement, singly or as an ordered batch that is written only when every
// edit succeeded.
#include <fmt/core.h>

#include "agent/tools/path_confinement.hpp"
#include "agent/tools/tool_arguments.hpp"
#include "base/utf8.hpp"
#include "tools/confined_files.hpp"
#include "tools/tool_handlers.hpp"

namespace agent::handlers {

namespace {

// One replacement; the single form of the call becomes a batch of one.
struct Edit {
    std::string old_string;
    std::string new_string;
    bool replace_all = false;
};

// Counts without overlap, the way replace_every consumes the text, so the reported number agrees
// with what is replaced: "aa" occurs once in "aaa".
std::size_t count_occurrences(std::string_view text, std::string_view needle) {
    // An empty needle fits before each character and at the end: once in an empty text, three
    // times in "ab". The find loop would not advance on it.
    if (needle.empty()) return vantorel_core::char_count(text) + 1;
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

// Searches the source and never the output, so a replacement containing the needle is not replaced
// again: "a" to "aa" turns "aba" into "aabaa". The needle must not be empty, or the loop would
// never advance; edit_file ensures that.
std::string replace_every(std::string_view text, std::string_view needle, std::string_view replacement) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, from)) {
        out.append(text.substr(from, at - from));
        out.append(replacement);
        from = at + needle.size();
    }
    out.append(text.substr(from));
    return out;
}

}  // namespace

// Gathers the edits, reads the file once, applies them in order to a copy in memory and writes
// once at the end. Every failure before that write leaves the file untouched. A missing file fails
// at the read, so this tool does not create one.
ToolOutput edit_file(BuiltinTools& tools, const Json& arguments) {
    const std::string* path = text_argument(arguments, "path");
    if (!path) return ToolOutput::failure("path 누락");
    auto resolved = resolve_new_in_root(tools.root(), *path);
    if (!resolved) return ToolOutput::failure("루트 밖 경로 거부");

    std::vector<Edit> edits;
    // An array in "edits" takes precedence over top-level strings; a value of another type is
    // ignored and the single form is tried.
    const Json* batch = arguments.is_object() && arguments.contains("edits") ? &arguments["edits"] : nullptr;
    if (batch && batch->is_array()) {
        for (std::size_t k = 0; k < batch->size(); ++k) {
            const Json& item = (*batch)[k];
            const std::string* old_string = text_argument(item, "old_string");
            const std::string* new_string = text_argument(item, "new_string");
            if (!old_string || !new_string)
                return ToolOutput::failure(fmt::format("edits[{}] 에 old_string/new_string 누락", k));
            edits.push_back({*old_string, *new_string, bool_argument(item, "replace_all")});
        }
        // Without this, an empty batch would rewrite the file unchanged and report success.
        if (edits.empty()) return ToolOutput::failure("edits 가 비어있음");
    } else {
        const std::string* old_string = text_argument(arguments, "old_string");
        const std::string* new_string = text_argument(arguments, "new_string");
        if (!old_string || !new_string) return ToolOutput::failure("path/old_string/new_string 또는 edits[] 필요");
        edits.push_back({*old_string, *new_string, bool_argument(arguments, "replace_all")});
    }

    auto original = confined::read_whole(tools.root(), *resolved);
    // A named pipe, a socket or a device is never written: the read refused it without waiting on it.
    if (!original && platform::files::is_not_a_regular_file(original.error()))
        return ToolOutput::failure(fmt::format("쓰기 실패: {}", original.error().message));
    if (!original || !vantorel_core::is_valid_utf8(*original))
        return ToolOutput::failure("파일 읽기 실패(먼저 read_file 로 확인하세요)");

    std::string text = std::move(original.value());
    std::size_t replacements = 0;
    for (std::size_t k = 0; k < edits.size(); ++k) {
        const Edit& edit = edits[k];
        // The index is zero-based and is shown only when there are several edits to tell apart.
        const std::string prefix = edits.size() > 1 ? fmt::format("edits[{}]: ", k) : std::string();
        if (edit.old_string == edit.new_string)
            return ToolOutput::failure(fmt::format("{}old_string 과 new_string 이 동일 — 변경 없음", prefix));
        // An empty text occurs between every two characters; replacing all of them would interleave
        // the new text with every character of the file.
        if (edit.old_string.empty() && edit.replace_all && !text.empty())
            return ToolOutput::failure(
                fmt::format("{}old_string 이 비어 있어 replace_all 을 쓸 수 없음 — 바꿀 기존 문자열을 넣으세요", prefix));
        // Counted in the text as earlier edits left it. With "a b", a first edit from "a" to "b"
        // gives "b b", so a second edit of "b" matches twice and needs replace_all.
        const std::size_t count = count_occurrences(text, edit.old_string);
        if (count == 0)
            return ToolOutput::failure(fmt::format("{}old_string 을 찾을 수 없음(앞선 edit 결과/공백/들여쓰기 확인): {}",
                                                   prefix, vantorel_core::first_chars(edit.old_string, 50)));
        // Which occurrence was meant cannot be known, so the edit is refused rather than applied
        // to the first.
        if (count > 1 && !edit.replace_all)
            return ToolOutput::failure(
                fmt::format("{}old_string 이 {}곳 매치 — 더 구체적 문맥 또는 replace_all:true", prefix, count));
        // An empty old_string gets this far only when the text is empty; otherwise the replace_all
        // check or the count above has refused it. This also keeps an empty needle away from
        // replace_every.
        if (edit.old_string.empty()) {
            text = edit.new_string;  // the file was empty: its one occurrence
            replacements += 1;
        } else if (edit.replace_all) {
            text = replace_every(text, edit.old_string, edit.new_string);
            replacements += count;
        } else {
            // The count is exactly 1 here, so find cannot come back without a position.
            text.replace(text.find(edit.old_string), edit.old_string.size(), edit.new_string);
            replacements += 1;
        }
    }
    if (auto written = confined::write_whole(tools.root(), *resolved, text); !written)
        return ToolOutput::failure(fmt::format("쓰기 실패: {}", written.error().message));
    return ToolOutput::success(fmt::format("{} 수정 완료 ({} edit, {}곳 치환)", *path, edits.size(), replacements));
}

}  // namespace agent::handlers
