/*
 * Builds the file picker's layer from the view's query, caret, selection and current matches.
 * Matching paths become rows, split into name and folder, and a click hands the row's position
 * back to the handler. When there are no rows, a nonblank query gets a status line, while a blank
 * one leaves the results area empty.
 */
#include "dialogs/file_picker.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "file_tree/file_tree.hpp"
#include "handlers/dialog_rows.hpp"
#include "platform/ui/label_style.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/state/query_caret.hpp"
#include "vantorel_core/text/text.hpp"
#include "widgets/quick_open_layer.hpp"

namespace vantorel::dialogs {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;

namespace {

constexpr float kPanelWidthPx = 560.0f;
constexpr float kResultsMaxHeightPx = 360.0f;

// Both members are views into the path given to split_path; they own no text and must not outlive
// that string.
struct NameAndFolder {
    std::string_view name;
    std::string_view folder;
};

// Cuts at the last slash: "src/ui/main.cpp" gives name "main.cpp" and folder "src/ui". Without a
// slash the whole path is the name and the folder stays empty.
NameAndFolder split_path(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {path, {}};
    return {path.substr(slash + 1), path.substr(0, slash)};
}

// The listener captures the row's position, not its path, so the position must keep meaning a
// place in the view's match list.
ui::Div file_row(std::string_view path, std::size_t position, bool selected, handlers::RootContext& cx) {
    const NameAndFolder parts = split_path(path);
    return quick_open_row(ui::ElementId("filepick", position), selected)
        .items_baseline()
        // The folder gives way first (it takes only the room the name leaves), then the name; both are cut.
        .child(ui::truncate(ui::div()).text_color(theme_color(slot::text)).child(ui::outside_text(parts.name)))
        .child(ui::truncate(ui::div().flex_1())
                   .text_color(theme_color(slot::text_faint))
                   .child(ui::outside_text(parts.folder)))
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, handlers::Redraw::Yes,
            [position](shell::RootView& view, const ui::ClickEvent&, ui::Window&,
                       handlers::RootContext& rcx) { handlers::open_file_picker_row(view, position, rcx); }));
}

}  // namespace

// The highlight is a plain comparison of positions: a selection past the end marks no row, which
// is why render_file_picker clamps it first.
std::vector<ui::Element> render_file_picker_rows(const std::vector<std::string>& matches,
                                                 std::size_t selection, handlers::RootContext& cx) {
    std::vector<ui::Element> rows;
    rows.reserve(matches.size());
    for (std::size_t position = 0; position < matches.size(); ++position)
        rows.push_back(file_row(matches[position], position, position == selection, cx));
    return rows;
}

ui::Div render_file_picker(shell::RootView& root, handlers::RootContext& cx) {
    // The optional is kept beside the unwrapped list because matches is empty both when there is
    // no answer yet and when the answer holds no files; the status line below must tell these
    // apart.
    const std::optional<std::vector<std::string>> answer = root.file_picker_matches();
    const std::vector<std::string> matches = answer.value_or(std::vector<std::string>{});
    // A query of spaces alone counts as blank here, so it shows the placeholder without a caret or
    // selection, and no status line.
    const bool blank = vantorel_core::trim(root.file_picker_query).empty();
    ui::Div search = quick_open_search_row(
        root.text_input_element(cx),
        blank ? shell::window_text(root, "filepicker.placeholder")
              : root.file_picker_query,
        blank ? std::nullopt
              : std::optional(
                    vantorel_core::query_selection(root.file_picker_query, root.file_picker_caret)));

    ui::Div results = ui::div()
                          .id("filepicker-results")
                          .flex()
                          .flex_col()
                          .p(ui::rems(0.25f))
                          .max_h(ui::px(kResultsMaxHeightPx))
                          .overflow_y_scroll();
    if (!matches.empty()) {
        // The branch guarantees at least one match, so size() - 1 cannot wrap around; a selection
        // of 9 with four matches highlights position 3. The view's own value stays as it was.
        const std::size_t selection = std::min(root.file_picker_selection, matches.size() - 1);
        results = std::move(results).children(render_file_picker_rows(matches, selection, cx));
    } else if (!blank) {
        // An absent answer reads as "search.running", an empty one as "search.none".
        results = std::move(results).child(
            ui::div()
                .id("filepicker-status")
                .padding_y(ui::rems(0.25f))
                .padding_x(ui::rems(0.5f))
                .text_size(ui::rems(0.75f))
                .text_color(theme_color(slot::text_faint))
                .child(ui::text(shell::window_text(root, answer ? "search.none" : "search.running"))));
    }
    return quick_open_layer(kPanelWidthPx, std::move(search), std::move(results));
}

}  // namespace vantorel::dialogs
