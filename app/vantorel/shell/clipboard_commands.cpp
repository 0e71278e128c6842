// Cut and paste in the editor and the composer. Pasted text gets LF line ends only; the composer also drops
// line breaks at both ends of it, so a pasted block does not send or leave empty lines by itself.

#include <string>
#include <string_view>

#include "platform/ui/app.hpp"
#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/ui/services.hpp"
#include "state/root_view.hpp"

namespace vantorel::shell {
namespace {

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

}  // namespace

void RootView::cut_editor_selection(platform::ui::Context<RootView>& cx) {
    if (!open_file || open_file->buffer.selection_empty()) return;
    vantorel_core::EditBuffer& buffer = open_file->buffer;
    // A text the clipboard did not take stays where it is; the toast says why.
    if (!handlers::write_clipboard(*this, cx.app().services(), buffer.selected_text())) return;
    // A read-only file gives its text to the clipboard but keeps it.
    if (!open_file->read_only) buffer.insert("");
    cx.notify();
}

void RootView::paste_into_editor(platform::ui::Context<RootView>& cx) {
    if (!open_file || open_file->read_only) return;
    const std::optional<std::string> text = handlers::read_clipboard(*this, cx.app().services());
    if (!text) return;
    open_file->buffer.insert(with_lf_line_ends(*text));
    cx.notify();
}

void RootView::cut_input_selection(platform::ui::Context<RootView>& cx) {
    if (input_selection_start == input_selection_end) return;
    if (!handlers::write_clipboard(*this, cx.app().services(), input_selected_text())) return;
    input_insert("");
    cx.notify();
}

void RootView::paste_into_input(platform::ui::Context<RootView>& cx) {
    const std::optional<std::string> text = handlers::read_clipboard(*this, cx.app().services());
    if (!text) return;
    const std::string lf = with_lf_line_ends(*text);
    input_insert(without_outer_line_feeds(lf));
    cx.notify();
}

}  // namespace vantorel::shell
