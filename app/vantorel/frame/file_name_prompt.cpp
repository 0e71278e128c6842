// The prompt of the project tree's rename and new-file entries. It only mirrors the name with its caret and
// selection; the key dispatcher and the window's text input edit, confirm and cancel it.

#include "frame/frame_steps.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/state/query_caret.hpp"
#include "widgets/modal_backdrop.hpp"
#include "widgets/quick_open_layer.hpp"

namespace vantorel::frame {

namespace ui = platform::ui;

Layer render_file_name_prompt(shell::RootView& view) {
    if (!view.rename) return std::nullopt;
    const shell::RenameField& prompt = *view.rename;
    const std::string_view title_key = prompt.is_rename ? "filemenu.rename" : "filemenu.new";
    // A caret at the end, where typing goes on, is the bar after the name; elsewhere, or a selection, is drawn
    // over the name as in every one-line field.
    std::string shown = prompt.name;
    vantorel_core::ByteRange caret = vantorel_core::query_selection(shown, prompt.caret);
    if (caret.start == caret.end && caret.end == shown.size()) {
        shown += "▏";
        caret = {shown.size(), shown.size()};
    }
    ui::Div name = dialogs::query_text(std::move(shown), caret);
    ui::Div content = ui::div()
                          .flex()
                          .flex_col()
                          .gap(ui::rems(0.75f))
                          .p(ui::rems(1))
                          .min_w(ui::px(340))
                          .child(dialogs::dialog_title().child(
                              ui::text(shell::window_text(view, title_key))))
                          .child(ui::div()
                                     .padding_x(ui::rems(0.75f))
                                     .padding_y(ui::rems(0.5f))
                                     .rounded(ui::rems(0.375f))
                                     .bg(theme_color(slot::bg))
                                     .border(1, theme_color(slot::accent))
                                     .text_size(ui::rems(0.875f))
                                     .text_color(theme_color(slot::text_secondary))
                                     .child(std::move(name)))
                          .child(ui::div()
                                     .text_size(ui::rems(0.75f))
                                     .text_color(theme_color(slot::text_faint))
                                     .child(ui::text(shell::window_text(view, "filemenu.hint"))));
    return dialogs::modal_backdrop(std::move(content));
}

}  // namespace vantorel::frame
