#include "vantorel_core/state/app_state.hpp"

#include <algorithm>

#include "base/utf8.hpp"
#include "state/composer_buffer.hpp"

namespace vantorel_core {
namespace {

bool is_lead_byte(unsigned char byte) {
    return (byte & 0xC0) != 0x80;
}

// A character of four UTF-8 bytes lies outside the Basic Multilingual Plane: two UTF-16 units.
std::size_t utf16_units_of_lead(unsigned char lead) {
    return lead >= 0xF0 ? 2 : 1;
}

// The input method's replacement inside an edit buffer (the editor's or the lent composer's): a whole
// composition makes one undo snapshot, taken before its first piece.
void replace_in_buffer(EditBuffer& buffer, std::size_t start, std::size_t end, std::string_view text,
                       Composition composition) {
    if (!buffer.marked_range)
        buffer.push_undo();
    buffer.collapse_at(text_replace_range(buffer.text, buffer.marked_range, start, end, text, composition));
}

// Every change of a query puts the highlight back on its first row.
void replace_in_query(std::string& query, std::optional<ByteRange>& marked_range, std::size_t& selection,
                      std::size_t start, std::size_t end, std::string_view text, Composition composition) {
    text_replace_range(query, marked_range, start, end, text, composition);
    selection = 0;
}

void backspace_query(std::string& query, std::optional<ByteRange>& marked_range, std::size_t& selection) {
    if (!query.empty())
        query.erase(prev_char_boundary(query, query.size()));
    if (marked_range && marked_range->end > query.size())
        marked_range.reset();
    selection = 0;
}

}  // namespace

std::size_t text_replace_range(std::string& text, std::optional<ByteRange>& marked_range, std::size_t start,
                               std::size_t end, std::string_view new_text, Composition composition) {
    std::size_t from = floor_char_boundary(text, std::min(start, text.size()));
    marked_range = replace_text_range(text, start, end, new_text, composition);
    return from + new_text.size();
}

FocusedField AppState::focused_field() const {
    // An open file picker takes the keyboard from the editor: it was opened over it to find another file.
    if (editor_focused && show_workbench && !palette_open && !settings_open && !file_picker_open && open_file &&
        !open_file->read_only)
        return FocusedField::Editor;
    if (palette_open)
        return FocusedField::Palette;
    if (search_open)
        return FocusedField::Search;
    if (file_picker_open)
        return FocusedField::FilePicker;
    return FocusedField::Composer;
}

std::string_view AppState::focused_text() const {
    switch (focused_field()) {
        case FocusedField::Editor:
            return open_file->buffer.text;
        case FocusedField::Palette:
            return palette_query;
        case FocusedField::Search:
            return search_query;
        case FocusedField::FilePicker:
            return file_picker_query;
        case FocusedField::Composer:
            break;
    }
    return input;
}

std::optional<ByteRange> AppState::focused_marked_range() const {
    switch (focused_field()) {
        case FocusedField::Editor:
            return open_file->buffer.marked_range;
        case FocusedField::Palette:
            return palette_marked_range;
        case FocusedField::Search:
            return search_marked_range;
        case FocusedField::FilePicker:
            return file_picker_marked_range;
        case FocusedField::Composer:
            break;
    }
    return input_marked_range;
}

ByteRange AppState::focused_selection() const {
    switch (focused_field()) {
        case FocusedField::Editor:
            return {open_file->buffer.selection_start, open_file->buffer.selection_end};
        case FocusedField::Composer:
            return {input_selection_start, input_selection_end};
        case FocusedField::Palette:
        case FocusedField::Search:
        case FocusedField::FilePicker:
            break;
    }
    std::size_t end = focused_text().size();
    return {end, end};
}

void AppState::replace_focused_range(std::size_t start, std::size_t end, std::string_view text,
                                     Composition composition) {
    switch (focused_field()) {
        case FocusedField::Editor:
            replace_in_buffer(open_file->buffer, start, end, text, composition);
            return;
        case FocusedField::Palette:
            replace_in_query(palette_query, palette_marked_range, palette_selection, start, end, text,
                             composition);
            return;
        case FocusedField::Search:
            replace_in_query(search_query, search_marked_range, search_selection, start, end, text,
                             composition);
            return;
        case FocusedField::FilePicker:
            replace_in_query(file_picker_query, file_picker_marked_range, file_picker_selection, start, end,
                             text, composition);
            return;
        case FocusedField::Composer: {
            LentComposerBuffer composer(*this);
            replace_in_buffer(composer.buffer(), start, end, text, composition);
            return;
        }
    }
}

std::size_t AppState::focused_offset_to_utf16(std::size_t offset) const {
    std::string_view text = focused_text();
    // An offset inside a character counts as the boundary before it.
    std::size_t end = floor_char_boundary(text, std::min(offset, text.size()));
    std::size_t units = 0;
    for (std::size_t at = 0; at < end; ++at) {
        auto byte = static_cast<unsigned char>(text[at]);
        if (is_lead_byte(byte))
            units += utf16_units_of_lead(byte);
    }
    return units;
}

std::size_t AppState::focused_utf16_to_offset(std::size_t utf16_index) const {
    std::string_view text = focused_text();
    std::size_t units = 0;
    std::size_t at = 0;
    // An index between the two units of a surrogate pair lands on the boundary after the character.
    while (at < text.size() && units < utf16_index) {
        units += utf16_units_of_lead(static_cast<unsigned char>(text[at]));
        at = next_char_boundary(text, at);
    }
    return at;
}

void AppState::palette_backspace() {
    backspace_query(palette_query, palette_marked_range, palette_selection);
}

void AppState::search_backspace() {
    backspace_query(search_query, search_marked_range, search_selection);
}

void AppState::file_picker_backspace() {
    backspace_query(file_picker_query, file_picker_marked_range, file_picker_selection);
}

}  // namespace vantorel_core
