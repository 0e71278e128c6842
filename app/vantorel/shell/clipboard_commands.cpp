// Cut, copy and paste in the window's text fields, each through the field's one edit operation.

#include <string>
#include <string_view>

#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/services.hpp"
#include "shell/field_clipboard.hpp"
#include "state/root_view.hpp"

namespace vantorel::shell {
namespace {

using vantorel_core::FocusedField;

// Every CR LF, then every CR left, becomes LF.
std::string with_lf_line_ends(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out.push_back(text[i]);
            continue;
        }
        out.push_back('\n');
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

std::string_view without_outer_line_feeds(std::string_view text) {
    const std::size_t first = text.find_first_not_of('\n');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of('\n') - first + 1);
}

// The one-line fields: a query, the project tree's name field.
bool is_one_line(FocusedField field) {
    return field == FocusedField::Palette || field == FocusedField::Search ||
           field == FocusedField::FilePicker || field == FocusedField::Rename;
}

// Whether the field takes edits: an open file that is not read-only; every other field.
bool field_is_editable(const RootView& view, FocusedField field) {
    return field != FocusedField::Editor || (view.open_file && !view.open_file->read_only);
}

// The clipboard's text as the field takes it.
std::string pasted_text(std::string_view clipboard, FocusedField field) {
    std::string text = with_lf_line_ends(clipboard);
    if (field == FocusedField::Editor) return text;
    text = std::string(without_outer_line_feeds(text));
    if (is_one_line(field))
        for (char& c : text)
            if (c == '\n') c = ' ';
    return text;
}

// A query's change shows its first hit again.
void after_edit(RootView& view, FocusedField field) {
    if (field == FocusedField::Search) view.refresh_search_after_edit();
}

}  // namespace

bool copy_field_selection(RootView& view, FocusedField field, platform::ui::PlatformServices& services) {
    if (field == FocusedField::Editor && !view.open_file) return false;
    const std::string selected = view.field_selected_text(field);
    if (selected.empty()) return false;
    handlers::write_clipboard(view, services, selected);
    return true;
}

bool cut_field_selection(RootView& view, FocusedField field, platform::ui::PlatformServices& services) {
    if (field == FocusedField::Editor && !view.open_file) return false;
    const std::string selected = view.field_selected_text(field);
    if (selected.empty()) return false;
    // A text the clipboard did not take stays where it is; the toast says why.
    if (!handlers::write_clipboard(view, services, selected)) return false;
    // A read-only file gives its text to the clipboard but keeps it.
    if (!field_is_editable(view, field)) return true;
    view.edit_field(field, [](vantorel_core::EditBuffer& buffer) { buffer.insert(""); });
    after_edit(view, field);
    return true;
}

bool paste_into_field(RootView& view, FocusedField field, platform::ui::PlatformServices& services) {
    if (!field_is_editable(view, field)) return false;
    const std::optional<std::string> text = handlers::read_clipboard(view, services);
    if (!text) return false;
    const std::string pasted = pasted_text(*text, field);
    // A name that no file may carry is refused whole, and the toast says so; the field keeps what it held.
    if (field == FocusedField::Rename && !vantorel_core::is_allowed_in_file_name(pasted)) {
        handlers::show_toast_text(view, vantorel_core::i18n_lookup_with(view.language, "files.bad_name", pasted));
        return false;
    }
    view.edit_field(field, [&pasted](vantorel_core::EditBuffer& buffer) { buffer.insert(pasted); });
    after_edit(view, field);
    return true;
}

void RootView::cut_editor_selection(platform::ui::Context<RootView>& cx) {
    if (cut_field_selection(*this, FocusedField::Editor, cx.app().services())) cx.notify();
}

void RootView::paste_into_editor(platform::ui::Context<RootView>& cx) {
    if (paste_into_field(*this, FocusedField::Editor, cx.app().services())) cx.notify();
}

void RootView::cut_input_selection(platform::ui::Context<RootView>& cx) {
    if (cut_field_selection(*this, FocusedField::Composer, cx.app().services())) cx.notify();
}

void RootView::paste_into_input(platform::ui::Context<RootView>& cx) {
    if (paste_into_field(*this, FocusedField::Composer, cx.app().services())) cx.notify();
}

}  // namespace vantorel::shell
