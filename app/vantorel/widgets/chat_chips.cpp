/*
 * Builds single chips and popover rows as plain elements from the values passed in, keeping no
 * state of its own. An item that takes clicks gets an id made from a fixed prefix and its index,
 * so indexes must be distinct within one list. The click callback is moved into the element that
 * reacts to it, which is the whole item except for the context chip. Paths and file names are
 * shown through outside_text, the other strings through text.
 */
#include "widgets/chat_chips.hpp"

#include "file_tree/file_tree.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/state/slash_commands.hpp"
#include "platform/ui/label_style.hpp"

namespace vantorel::conversation {

namespace ui = platform::ui;
namespace slot = frame::slot;

std::string_view chip_file_name(std::string_view path) {
    // For "src/ui/a.cpp" the last slash is at 6 and the result is "a.cpp"; "README" has none and
    // comes back whole. The result is a view into the caller's path, so it is valid only as long
    // as those characters are.
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Children are laid out in the order they are added, so the badge, added before the text, stands
// to its left. Only index 0 gets it; the later chips start directly with their text.
ui::Div render_suggestion_chips(std::size_t index, const std::string& text, ChipClick on_click) {
    return ui::div()
        .id(ui::ElementId("suggest", index))
        .flex()
        .flex_row()
        .items_center()
        .gap(ui::rems(0.25f))
        .padding_y(ui::rems(0.25f))
        .padding_x(ui::rems(0.5f))
        .rounded(ui::rems(0.375f))
        .border(1, frame::theme_color(slot::border))
        .bg(frame::theme_color(slot::selected))
        .text_size(ui::rems(0.75f))
        .text_color(frame::theme_color(slot::text_secondary))
        .hover(
            {.background = frame::theme_color(slot::hover), .border_color = frame::theme_color(slot::accent)})
        .when(index == 0,
              [](ui::Div chip) {
                  // With an empty composer, Tab takes the first suggestion: the badge says so.
                  return std::move(chip).child(ui::div()
                                                   .padding_x(ui::rems(0.25f))
                                                   .rounded(ui::rems(0.25f))
                                                   .bg(frame::theme_color(slot::surface))
                                                   .text_color(frame::theme_color(slot::text_faint))
                                                   .child(ui::text("Tab")));
              })
        .child(ui::text(text))
        .on_click(std::move(on_click));
}

// Only the cross has an id and a click handler, so a click on the name does not remove the file.
// The chip shows the name without its folders: "src/ui/a.cpp" appears as "@a.cpp".
ui::Div render_context_chips(std::size_t index, std::string_view path, ChipClick on_remove) {
    return ui::div()
        .flex()
        .flex_row()
        .items_center()
        .gap(ui::rems(0.25f))
        .padding_y(ui::rems(0.25f))
        .padding_x(ui::rems(0.5f))
        .rounded(ui::rems(0.375f))
        .bg(frame::theme_color(slot::selected))
        .text_size(ui::rems(0.75f))
        .text_color(frame::theme_color(slot::text_secondary))
        .child(ui::outside_text("@" + std::string(chip_file_name(path))))
        .child(ui::div()
                   .id(ui::ElementId("ctx-remove", index))
                   .text_color(frame::theme_color(slot::text_faint))
                   .hover({.text_color = frame::theme_color(slot::text)})
                   .child(ui::text("✕"))
                   .on_click(std::move(on_remove)));
}

// The name goes to the left edge and the path to the right, with the free space between them. A
// file at the top level, such as "README.md", has no folder to cut off, so both columns show the
// same text.
ui::Div render_mention_rows(std::size_t index, std::string_view relative_path, ChipClick on_click) {
    return ui::div()
        .id(ui::ElementId("at", index))
        .flex()
        .flex_row()
        .items_center()
        .justify_between()
        .gap(ui::rems(0.5f))
        .padding_y(ui::rems(0.25f))
        .padding_x(ui::rems(0.5f))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(0.75f))
        .hover({.background = frame::theme_color(slot::hover)})
        // Files often differ only at their ends (numbered handlers, one folder deep in another): the name
        // and the path are cut in their middles, so each row keeps what tells it apart.
        .child(ui::truncate_middle(ui::div())
                   .text_color(frame::theme_color(slot::text))
                   .child(ui::outside_text(chip_file_name(relative_path))))
        .child(ui::truncate_middle(ui::div())
                   .text_color(frame::theme_color(slot::text_faint))
                   .child(ui::outside_text(relative_path)))
        .on_click(std::move(on_click));
}

ui::Div render_slash_rows(std::size_t index, std::size_t command, std::size_t highlighted,
                          vantorel_core::Language language, ChipClick on_click) {
    // `index` is the row's place in the popover and `command` its place in the table, and the two
    // need not agree: index 0 with command 3 is the first row, showing the table's fourth entry.
    const vantorel_core::SlashCommand& row = vantorel_core::kSlashCommands.at(command);
    // The highlight is compared with the row's place, not the command number, so it follows the
    // list as shown.
    const bool selected = index == highlighted;
    // Each row has the 2 px left border, in the panel colour when it is not selected. Moving the
    // highlight then changes only colours; a border on the selected row alone would push its text
    // sideways.
    return ui::div()
        .id(ui::ElementId("slash", index))
        .flex()
        .flex_col()
        .padding_y(ui::rems(0.25f))
        .padding_x(ui::rems(0.5f))
        .rounded(ui::rems(0.375f))
        .border_widths({.left = 2})
        .border_color(frame::theme_color(selected ? slot::accent : slot::panel))
        .hover({.background = frame::theme_color(slot::hover)})
        .when(selected,
              [](ui::Div d) {
                  // Other rows get no fill of their own, so what lies behind them shows until the
                  // pointer is over them.
                  return std::move(d)
                      .bg(frame::theme_color(slot::selected))
                      .text_color(frame::theme_color(slot::text));
              })
        .child(ui::div()
                   .flex()
                   .flex_row()
                   .items_center()
                   .gap(ui::rems(0.5f))
                   .child(ui::div()
                              .flex_none()
                              .whitespace_nowrap()
                              .text_size(ui::rems(0.75f))
                              .font_weight(ui::FontWeight::Medium)
                              .text_color(frame::theme_color(slot::text))
                              .child(ui::text("/" + std::string(row.name))))
                   .child(ui::truncate(ui::div())
                              .text_size(ui::rems(0.75f))
                              .text_color(frame::theme_color(slot::text_secondary))
                              .child(ui::text(
                                  std::string(vantorel_core::i18n_lookup(language, row.title_key))))))
        .child(ui::truncate(ui::div())
                   .text_size(ui::rems(0.75f))
                   .text_color(frame::theme_color(slot::text_faint))
                   .child(ui::text(std::string(vantorel_core::i18n_lookup(language, row.description_key)))))
        .on_click(std::move(on_click));
}

}  // namespace vantorel::conversation
