#include "vantorel_core/state/app_state.hpp"

#include <algorithm>

#include "base/utf8.hpp"
#include "state/composer_buffer.hpp"
#include "vantorel_core/state/query_caret.hpp"

namespace vantorel_core {
namespace {

bool is_lead_byte(unsigned char byte) {
    return (byte & 0xC0) != 0x80;
}

// A character of four UTF-8 bytes lies outside the Basic Multilingual Plane: two UTF-16 units.
std::size_t utf16_units_of_lead(unsigned char lead) {
    return lead >= 0xF0 ? 2 : 1;
}

// The input method's replacement inside an edit buffer (the editor's or a lent field's): a whole
// composition makes one undo snapshot, taken before its first piece.
void replace_in_buffer(EditBuffer& buffer, std::size_t start, std::size_t end, std::string_view text,
                       Composition composition) {
    if (!buffer.marked_range)
        buffer.push_undo();
    buffer.collapse_at(text_replace_range(buffer.text, buffer.marked_range, start, end, text, composition));
}

// Lends a query's text, composition and caret to an EditBuffer for the length of one operation, as
// LentComposerBuffer lends the composer's; a change of the text puts the list's highlight (when the field
// has a list) on its first row.
class LentQueryBuffer {
  public:
    LentQueryBuffer(std::string& text, std::optional<ByteRange>& marked_range, QueryCaret& caret,
                    std::size_t* list_selection)
        : text_(text),
          marked_range_(marked_range),
          caret_(caret),
          list_selection_(list_selection),
          before_(text) {
        const ByteRange selection = query_selection(text, caret);
        trade_places();
        buffer_.selection_start = selection.start;
        buffer_.selection_end = selection.end;
        buffer_.cursor_at_start = caret.cursor_at_start && selection.start != selection.end;
    }
    ~LentQueryBuffer() {
        trade_places();
        caret_.selection_start = buffer_.selection_start;
        caret_.selection_end = buffer_.selection_end;
        caret_.cursor_at_start = buffer_.cursor_at_start;
        caret_.known_size = text_.size();
        if (text_ != before_ && list_selection_ != nullptr)
            *list_selection_ = 0;
    }
    LentQueryBuffer(const LentQueryBuffer&) = delete;
    LentQueryBuffer& operator=(const LentQueryBuffer&) = delete;

    EditBuffer& buffer() { return buffer_; }

  private:
    // The field's text, composition and history go into the buffer on lending and come back at the end.
    void trade_places() {
        using std::swap;
        swap(buffer_.text, text_);
        swap(buffer_.marked_range, marked_range_);
        swap(buffer_.undo_stack, caret_.undo_stack);
        swap(buffer_.redo_stack, caret_.redo_stack);
    }

    std::string& text_;
    std::optional<ByteRange>& marked_range_;
    QueryCaret& caret_;
    std::size_t* list_selection_;
    std::string before_;
    EditBuffer buffer_;
};

// Backspace in a query: one character before the caret (or the selection) goes; a composition wholly
// before the deleted text is kept. The list's highlight goes back to its first row.
void backspace_query(AppState& state, FocusedField field, std::size_t& list_selection) {
    state.edit_field(field, [](EditBuffer& buffer) {
        const std::optional<ByteRange> marked = buffer.marked_range;
        buffer.delete_backward();
        if (marked && marked->end <= buffer.cursor())
            buffer.marked_range = marked;
    });
    list_selection = 0;
}

}  // namespace

ByteRange query_selection(std::string_view text, const QueryCaret& caret) {
    if (caret.known_size != text.size())
        return {text.size(), text.size()};
    const std::size_t start = floor_char_boundary(text, std::min(caret.selection_start, text.size()));
    const std::size_t end = floor_char_boundary(text, std::min(caret.selection_end, text.size()));
    return {std::min(start, end), std::max(start, end)};
}

std::size_t text_replace_range(std::string& text, std::optional<ByteRange>& marked_range, std::size_t start,
                               std::size_t end, std::string_view new_text, Composition composition) {
    std::size_t from = floor_char_boundary(text, std::min(start, text.size()));
    marked_range = replace_text_range(text, start, end, new_text, composition);
    return from + new_text.size();
}

FocusedField AppState::focused_field() const {
    if (rename)
        return FocusedField::Rename;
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
        case FocusedField::Rename:
            if (rename)
                return rename->name;
            break;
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
        case FocusedField::Rename:
            if (rename)
                return rename->marked_range;
            break;
        case FocusedField::Composer:
            break;
    }
    return input_marked_range;
}

void AppState::end_focused_composition() {
    edit_focused_field([](EditBuffer& buffer) { buffer.marked_range.reset(); });
}

ByteRange AppState::focused_selection() const {
    switch (focused_field()) {
        case FocusedField::Editor:
            return {open_file->buffer.selection_start, open_file->buffer.selection_end};
        case FocusedField::Composer:
            return {input_selection_start, input_selection_end};
        case FocusedField::Palette:
            return query_selection(palette_query, palette_caret);
        case FocusedField::Search:
            return query_selection(search_query, search_caret);
        case FocusedField::FilePicker:
            return query_selection(file_picker_query, file_picker_caret);
        case FocusedField::Rename:
            if (rename)
                return query_selection(rename->name, rename->caret);
            break;
    }
    return {input_selection_start, input_selection_end};
}

void AppState::replace_focused_range(std::size_t start, std::size_t end, std::string_view text,
                                     Composition composition) {
    edit_focused_field(
        [&](EditBuffer& buffer) { replace_in_buffer(buffer, start, end, text, composition); });
}

void AppState::edit_field(FocusedField field, const std::function<void(EditBuffer&)>& edit) {
    switch (field) {
        case FocusedField::Editor:
            if (open_file)
                edit(open_file->buffer);
            return;
        case FocusedField::Palette: {
            LentQueryBuffer query(palette_query, palette_marked_range, palette_caret, &palette_selection);
            edit(query.buffer());
            return;
        }
        case FocusedField::Search: {
            LentQueryBuffer query(search_query, search_marked_range, search_caret, &search_selection);
            edit(query.buffer());
            return;
        }
        case FocusedField::FilePicker: {
            LentQueryBuffer query(file_picker_query, file_picker_marked_range, file_picker_caret,
                                  &file_picker_selection);
            edit(query.buffer());
            return;
        }
        case FocusedField::Rename: {
            if (!rename)
                return;
            // An edit that would put a character into the name that no file name may hold is refused whole;
            // a name that already holds one (an entry named so outside) can still be edited.
            RenameField before = *rename;
            {
                LentQueryBuffer name(rename->name, rename->marked_range, rename->caret, nullptr);
                edit(name.buffer());
            }
            if (count_refused_in_file_name(rename->name) > count_refused_in_file_name(before.name))
                *rename = std::move(before);
            return;
        }
        case FocusedField::Composer: {
            LentComposerBuffer composer(*this);
            edit(composer.buffer());
            return;
        }
    }
}

std::string AppState::field_selected_text(FocusedField field) const {
    auto part = [](std::string_view text, ByteRange range) {
        return std::string(text.substr(range.start, range.end - range.start));
    };
    switch (field) {
        case FocusedField::Editor:
            return open_file ? open_file->buffer.selected_text() : std::string();
        case FocusedField::Palette:
            return part(palette_query, query_selection(palette_query, palette_caret));
        case FocusedField::Search:
            return part(search_query, query_selection(search_query, search_caret));
        case FocusedField::FilePicker:
            return part(file_picker_query, query_selection(file_picker_query, file_picker_caret));
        case FocusedField::Rename:
            return rename ? part(rename->name, query_selection(rename->name, rename->caret)) : std::string();
        case FocusedField::Composer:
            break;
    }
    return input_selected_text();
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
    backspace_query(*this, FocusedField::Palette, palette_selection);
}

void AppState::search_backspace() {
    backspace_query(*this, FocusedField::Search, search_selection);
}

void AppState::file_picker_backspace() {
    backspace_query(*this, FocusedField::FilePicker, file_picker_selection);
}

}  // namespace vantorel_core
