// The prompt of the project tree's rename and new-file entries. It only mirrors the typed name; the key
// dispatcher edits, confirms and cancels it.

#include "frame/frame_steps.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "widgets/modal_backdrop.hpp"

namespace vantorel::frame {

namespace ui = platform::ui;

Layer render_file_name_prompt(shell::RootView& view) {
    if (!view.rename) return std::nullopt;
    const shell::RenameField& prompt = *view.rename;
    const std::string_view title_key = prompt.is_rename ? "filemenu.rename" : "filemenu.new";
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
                                     .child(ui::text(prompt.name + "▏")))
                          .child(ui::div()
                                     .text_size(ui::rems(0.75f))
                                     .text_color(theme_color(slot::text_faint))
                                     .child(ui::text(shell::window_text(view, "filemenu.hint"))));
    return dialogs::modal_backdrop(std::move(content));
}

}  // namespace vantorel::frame
