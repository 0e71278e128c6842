#include "vantorel_core/state/editor_doc.hpp"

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
    if (file_text.size() <= kEditorTextLimitBytes)
        return open(std::move(rel_path), std::move(full_path), file_text, DocAccess::Editable);
    std::string shown(cut_to_bytes(file_text, kEditorTextLimitBytes));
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
