#include "vantorel_core/state/editor_doc.hpp"

#include <optional>
#include <string>

#include "base/utf8.hpp"

namespace vantorel_core {
namespace {

std::string crlf_to_lf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

// The longest line the editor shows whole: each frame that draws a line shapes all of it, so a longer one
// (a minified file, a data dump) is shown cut with its length in characters, and the file opens read-only.
constexpr std::size_t kEditorLineLimitBytes = 4096;

// `text` with every line over kEditorLineLimitBytes cut on a character boundary and followed by the line's
// cut notice; none when no line is that long.
std::optional<std::string> with_long_lines_cut(std::string_view text, Language language) {
    std::string shown;
    bool cut = false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t newline = text.find('\n', start);
        const std::string_view line =
            text.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
        if (line.size() <= kEditorLineLimitBytes) {
            shown.append(line);
        } else {
            cut = true;
            shown.append(cut_to_bytes(line, kEditorLineLimitBytes));
            shown += " " + i18n_lookup_with(language, "editor.line_cut_notice", std::to_string(char_count(line)));
        }
        if (newline == std::string_view::npos) break;
        shown.push_back('\n');
        start = newline + 1;
    }
    if (!cut) return std::nullopt;
    return shown;
}

bool contains_crlf(std::string_view text) {
    return text.find("\r\n") != std::string_view::npos;
}

}  // namespace

EditorDoc EditorDoc::open(std::string rel_path, std::string full_path, std::string_view file_text,
                          DocAccess access) {
    EditorDoc doc;
    doc.crlf = contains_crlf(file_text);
    std::string text = doc.crlf ? crlf_to_lf(file_text) : std::string(file_text);
    doc.saved_text = text;
    doc.buffer = EditBuffer::with_text(std::move(text));
    doc.rel_path = std::move(rel_path);
    doc.full_path = std::move(full_path);
    doc.read_only = access == DocAccess::ReadOnly;
    return doc;
}

std::string editor_cut_notice(Language language) {
    return "\n\n" + std::string(i18n_lookup(language, "editor.cut_notice"));
}

EditorDoc EditorDoc::open_file_text(std::string rel_path, std::string full_path, std::string_view file_text,
                                    Language language) {
    const bool too_large = file_text.size() > kEditorTextLimitBytes;
    const std::string_view kept = too_large ? cut_to_bytes(file_text, kEditorTextLimitBytes) : file_text;
    std::optional<std::string> lines_cut = with_long_lines_cut(kept, language);
    if (!too_large && !lines_cut)
        return open(std::move(rel_path), std::move(full_path), file_text, DocAccess::Editable);
    std::string shown = lines_cut ? std::move(*lines_cut) : std::string(kept);
    if (too_large)
        shown += editor_cut_notice(language);
    return open(std::move(rel_path), std::move(full_path), shown, DocAccess::ReadOnly);
}

bool EditorDoc::differs_from_saved(std::string_view text) const {
    if (contains_crlf(text))
        return crlf_to_lf(text) != saved_text;
    return text != saved_text;
}

std::string EditorDoc::text_for_save() const {
    if (!crlf)
        return buffer.text;
    std::string out;
    out.reserve(buffer.text.size() + buffer.text.size() / 16);
    for (char c : buffer.text) {
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

bool EditorDoc::has_unsaved_edits() const {
    return !read_only && !external_change && buffer.text != saved_text;
}

void EditorDoc::mark_saved() {
    saved_text = buffer.text;
    external_change = false;
}

}  // namespace vantorel_core
