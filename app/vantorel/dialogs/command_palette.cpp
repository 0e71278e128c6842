/*
 * Builds the command palette's element tree from the view's query, caret and selection. The
 * matches are indexes into kPaletteCommands, and each becomes a row that carries two numbers: its
 * position in the match list, used for the highlight and the click, and its command index, used
 * for the texts and the element id. The finished rows and the search row then go into the shared
 * quick-open layer.
 */
#include "dialogs/command_palette.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "handlers/dialog_rows.hpp"
#include "platform/ui/label_style.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/state/palette.hpp"
#include "vantorel_core/state/query_caret.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "widgets/quick_open_layer.hpp"

namespace vantorel::dialogs {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;

namespace {

constexpr float kPanelWidthPx = 520.0f;

// The lookup key is joined from its parts: key "open" with part "title" asks for
// "palette.open.title". Each row asks for "title" and "hint", so a new command needs a text for
// both.
std::string command_text(vantorel_core::Language language, std::string_view key, std::string_view part) {
    const std::string text_key = "palette." + std::string(key) + "." + std::string(part);
    return std::string(vantorel_core::i18n_lookup(language, text_key));
}

// With matches {4, 7} the second row has position 1 and command 7. The click listener captures
// only the position, so run_palette_row receives a place in the match list, not a command index.
ui::Div command_row(const shell::RootView& root, handlers::RootContext& cx, std::size_t position,
                    std::size_t command, bool selected) {
    const vantorel_core::PaletteCommand& entry = vantorel_core::kPaletteCommands[command];
    // The id uses the command index, so a row keeps its identity when filtering moves it to
    // another position.
    return quick_open_row(ui::ElementId("palette", command), selected)
        .items_center()
        .justify_between()
        .when(selected, [](ui::Div d) { return std::move(d).text_color(theme_color(slot::text)); })
        .gap(ui::rems(0.75f))
        .child(ui::truncate(ui::div())
                   .text_color(theme_color(slot::text))
                   .child(ui::text(command_text(root.language, entry.key, "title"))))
        .child(ui::div()
                   .flex_none()
                   .whitespace_nowrap()
                   .text_color(theme_color(slot::text_faint))
                   .child(ui::text(command_text(root.language, entry.key, "hint"))))
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, handlers::Redraw::Yes,
            [position](shell::RootView& view, const ui::ClickEvent&, ui::Window&,
                       handlers::RootContext& rcx) { handlers::run_palette_row(view, position, rcx); }));
}

}  // namespace

ui::Div render_command_palette(shell::RootView& root, handlers::RootContext& cx) {
    const std::vector<std::size_t> matches = root.palette_matches();
    // A selection left over from a longer list is clamped for drawing only: 5 with three matches
    // gives 2. The empty check keeps size() - 1 from wrapping around to a huge value.
    const std::size_t selected = std::min(root.palette_selection, matches.empty() ? 0 : matches.size() - 1);
    std::vector<ui::Element> rows;
    rows.reserve(matches.size());
    for (std::size_t position = 0; position < matches.size(); ++position)
        rows.push_back(command_row(root, cx, position, matches[position], position == selected));

    const bool has_query = !root.palette_query.empty();
    ui::Div search = quick_open_search_row(
        root.text_input_element(cx),
        has_query ? root.palette_query
                  : shell::window_text(root, "palette.search"),
        has_query ? std::optional(vantorel_core::query_selection(root.palette_query, root.palette_caret))
                  : std::nullopt);
    ui::Div list = ui::div().flex().flex_col().p(ui::rems(0.25f)).children(std::move(rows));
    return quick_open_layer(kPanelWidthPx, std::move(search), std::move(list));
}

}  // namespace vantorel::dialogs
