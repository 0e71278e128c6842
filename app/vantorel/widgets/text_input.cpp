#include "widgets/text_input.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "listeners/listener_frame.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "state/typing_target.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "widgets/caret.hpp"

namespace vantorel::dialogs {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;

namespace {

// The caret bar of the empty input is as high as a line of the surrounding text would be.
constexpr float kEmptyCaretHeightFactor = 1.25f;

CaretInk caret_ink(const shell::RootView& view) {
    const CaretPermission permission = view.input_focused ? CaretPermission::Allowed : CaretPermission::Denied;
    return CaretInk::blinking(permission, view.caret_blink);
}

// The placeholder row, with the caret bar before it while the input takes the typing (one caret stands where
// typed text goes).
ui::Div render_empty_input(const shell::RootView& view, std::string_view placeholder) {
    ui::Div row = ui::div().flex().flex_row().items_center().min_w(ui::px(0));
    if (shell::input_line_takes_typing(view)) {
        const float height = rounded_px(view.font_size, kEmptyCaretHeightFactor);
        row = std::move(row).child(caret_bar(height, caret_ink(view)));
    }
    return std::move(row).child(
        // The placeholder in faint text.
        ui::div().text_color(theme_color(slot::text_faint)).child(ui::text(std::string(placeholder))));
}

// The laid-out input text without highlights, from the one-entry cache. The cached entry is reused only when
// its fingerprint and its text both equal the input's: the fingerprint alone reads five bytes, so an edit
// that keeps the length and those bytes would otherwise go on showing the old text.
ui::StyledText cached_plain_text(shell::RootView& view) {
    shell::InputTextCache& cache = view.input_text_cache;
    const std::uint64_t fingerprint = text_fingerprint(view.input);
    const bool hit = static_cast<std::uint64_t>(cache.key) == fingerprint && cache.value &&
                     cache.value->text() == view.input;
    if (!hit) {
        cache.key = static_cast<std::int64_t>(fingerprint);
        cache.value = std::make_shared<const ui::StyledText>(view.input);
    }
    return *cache.value;
}

ui::StyledText selected_text(const shell::RootView& view, std::size_t start, std::size_t end) {
    ui::TextRun run;
    run.start = start;
    run.end = end;
    run.color = theme_color(slot::accent_text);  // text on accent
    run.background = theme_color(slot::accent);  // accent
    return ui::StyledText(view.input, {run});
}

// Changes with every edit, paste and caret move of the input: the text and where its selection stands.
std::uint64_t caret_request(const shell::RootView& view) {
    std::uint64_t request = std::hash<std::string_view>{}(view.input);
    for (std::size_t part : {view.input_selection_start, view.input_selection_end,
                             static_cast<std::size_t>(view.input_cursor_at_start)})
        request = request * 1099511628211ULL ^ part;
    return request;
}

}  // namespace

ui::Div render_text_input(shell::RootView& view, std::string_view placeholder, ui::Window&,
                          ui::Context<shell::RootView>& cx, InputPress on_press) {
    if (view.input.empty()) return render_empty_input(view, placeholder);

    // The input's operations keep the selection inside the text; the bounds here only keep a highlight from
    // reaching past it.
    const std::size_t end = std::min(view.input_selection_end, view.input.size());
    const std::size_t start = std::min(view.input_selection_start, end);
    const bool has_selection = start < end;
    ui::StyledText shown = has_selection ? selected_text(view, start, end) : cached_plain_text(view);
    ui::TextLayout layout = shown.layout();

    ui::Div container = ui::div()
                            .block()
                            .relative_position()
                            .w_full()
                            .min_w(ui::px(0))
                            .text_color(theme_color(slot::text))  // primary text
                            .child(ui::styled_text(std::move(shown)));
    if (!view.input_focused) return container;

    if (!has_selection && shell::input_line_takes_typing(view))
        container = std::move(container).child(caret_overlay(layout, start, caret_ink(view), caret_request(view)));
    // A selection is followed by its moving end (Shift with the arrows), so the lines a key would replace
    // are in view.
    if (has_selection)
        container = std::move(container).child(
            reveal_overlay(layout, view.input_cursor_at_start ? start : end, caret_request(view)));
    return std::move(container).on_mouse_down(
        ui::MouseButton::Left,
        handlers::listener<ui::MouseDownEvent>(
            cx, handlers::Redraw::Yes,
            [layout, press = std::move(on_press)](shell::RootView& target, const ui::MouseDownEvent& event,
                                                  ui::Window&, handlers::RootContext&) {
                press(target, layout, event.position);
            }));
}

}  // namespace vantorel::dialogs
