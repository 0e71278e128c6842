#pragma once
// The file open in the editor pane: its edit buffer, its paths, the file's bytes and text as last opened
// or saved, and flags. Lines are edited with LF alone; each line is written back with the end it was read
// with (CR LF or LF), and a new line takes the end of the line it was split from, so a file nobody typed
// in is written back byte for byte. A UTF-8 byte-order mark is kept outside the editable text and written
// back before it. Any byte that differs between the file on disk and the bytes last opened or saved is an
// outside change, line ends included.

#include <cstddef>
#include <string>
#include <string_view>

#include "vantorel_core/state/edit_buffer.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel_core {

// The UTF-8 byte-order mark.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The longest file text the editor shows; a longer one is cut and opened read-only.
inline constexpr std::size_t kEditorTextLimitBytes = 400'000;
// Appended to a cut text so the user sees that the rest is missing, in the window's language.
std::string editor_cut_notice(Language language);

enum class DocAccess { Editable, ReadOnly };

struct EditorDoc {
    EditBuffer buffer;             // LF line ends
    std::string rel_path;          // as the open action was given it, relative to the project root
    std::string full_path;         // the file as opened: the project folder joined with rel_path
    // Where a save writes: the end of full_path's chain of links in its canonical folder, as found when the
    // file was opened (empty: full_path's, found at the save).
    std::string write_path;
    // write_path as the header names it ("~/notes/secret.txt") when a link leads it out of the project.
    std::string outside_target;
    std::string saved_text;        // LF form, as opened or last saved
    std::string saved_bytes;       // the file's bytes, as opened or last saved
    bool read_only = false;        // only the beginning of a too-large file is shown; saving is refused
    bool crlf = false;             // the file held at least one CR LF when opened or last saved
    // The file began with a UTF-8 byte-order mark, which is kept out of the buffer and written back before it.
    bool bom = false;
    bool external_change = false;  // a save found the file on disk changed since it was opened or saved

    static EditorDoc open(std::string rel_path, std::string full_path, std::string_view file_text,
                          DocAccess access);
    // `open` for a file's whole text as read: a text over kEditorTextLimitBytes, or a line of over 4,096 bytes,
    // is cut on a character boundary, gets its cut notice in `language` and opens read-only.
    static EditorDoc open_file_text(std::string rel_path, std::string full_path, std::string_view file_text,
                                    Language language);

    // Whether the file's bytes `on_disk` differ in any byte from those last opened or saved.
    bool differs_from_saved(std::string_view on_disk) const;
    // The buffer's text with each line's own end: a line matched with a line of the saved text keeps that
    // line's end, a changed or new line takes the end of the line it replaces or was split from.
    std::string text_for_save() const;

    // The editor header's unsaved mark: an editable document whose text differs from the saved one
    // and that has no pending external change.
    bool has_unsaved_edits() const;
    // After a successful write of `written` (text_for_save's bytes): the buffer's text becomes the saved
    // text and `written` the saved bytes.
    void mark_saved(std::string written);
};

}  // namespace vantorel_core
