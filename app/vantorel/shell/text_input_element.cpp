// The window's text input: typed characters, input-method compositions and pasted text reach the focused
// text field (the editor, the palette, search or file-picker query, the composer, or the project tree's name
// field) through the root view.
// The element that installs the view as the window's input handler fills its parent and paints nothing.

#include <memory>
#include <string>
#include <utility>

#include "platform/ui/element.hpp"
#include "platform/ui/input_handler.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"

namespace vantorel::shell {

namespace {

using platform::ui::Utf16Range;

Utf16Range to_utf16(const RootView& view, vantorel_core::ByteRange range) {
    return {view.focused_offset_to_utf16(range.start), view.focused_offset_to_utf16(range.end)};
}

// The platform's text input for one painted frame: every call goes to the root view while it lives; the
// edits ask for a redraw.
class RootTextInput final : public platform::ui::InputHandler {
  public:
    RootTextInput(platform::ui::WeakEntity<RootView> view, platform::ui::Bounds bounds)
        : view_(std::move(view)), bounds_(bounds) {}

    std::optional<std::string> text_for_range(Utf16Range range) override {
        auto view = view_.upgrade();
        if (!view) return std::nullopt;
        return view->read().text_for_range(range).text;
    }

    std::optional<Utf16Range> selected_range() override {
        auto view = view_.upgrade();
        if (!view) return std::nullopt;
        return to_utf16(view->read(), view->read().focused_selection());
    }

    std::optional<Utf16Range> marked_range() override {
        auto view = view_.upgrade();
        if (!view) return std::nullopt;
        const std::optional<vantorel_core::ByteRange> marked = view->read().focused_marked_range();
        if (!marked) return std::nullopt;
        return to_utf16(view->read(), *marked);
    }

    void unmark() override {
        view_.update([](RootView& view, platform::ui::Context<RootView>& cx) {
            view.end_focused_composition();
            cx.notify();
        });
    }

    void replace_text_in_range(std::optional<Utf16Range> range, const std::string& text) override {
        view_.update([&](RootView& view, platform::ui::Context<RootView>& cx) {
            view.replace_text_in_range(range, text);
            cx.notify();
        });
    }

    void replace_and_mark_text_in_range(std::optional<Utf16Range> range, const std::string& text,
                                        std::optional<Utf16Range> marked_selection) override {
        view_.update([&](RootView& view, platform::ui::Context<RootView>& cx) {
            view.replace_and_mark_text_in_range(range, text, marked_selection);
            cx.notify();
        });
    }

    std::optional<platform::ui::Bounds> bounds_for_range(Utf16Range) override { return bounds_; }

  private:
    platform::ui::WeakEntity<RootView> view_;
    platform::ui::Bounds bounds_;
};

}  // namespace

RootView::FocusedTextRange RootView::text_for_range(platform::ui::Utf16Range range) const {
    const std::string_view text = focused_text();
    std::size_t start = focused_utf16_to_offset(range.start);
    std::size_t end = focused_utf16_to_offset(range.end);
    if (end < start) end = start;
    return {std::string(text.substr(start, end - start)),
            {focused_offset_to_utf16(start), focused_offset_to_utf16(end)}};
}

void RootView::replace_text_in_range(std::optional<platform::ui::Utf16Range> range, std::string_view text) {
    const vantorel_core::ByteRange bytes = focused_text(range);
    replace_focused_range(bytes.start, bytes.end, text, vantorel_core::Composition::Finished);
    refresh_search_after_edit();
}

void RootView::replace_and_mark_text_in_range(std::optional<platform::ui::Utf16Range> range, std::string_view text,
                                              std::optional<platform::ui::Utf16Range> marked_selection) {
    // The whole new text stays marked as the composition; the input method's caret inside it is not kept.
    (void)marked_selection;
    const vantorel_core::ByteRange bytes = focused_text(range);
    replace_focused_range(bytes.start, bytes.end, text, vantorel_core::Composition::Composing);
    refresh_search_after_edit();
}

void RootView::refresh_search_after_edit() {
    if (!search_open) return;
    if (search_in_terminal) {
        // The terminal search: its hits again for the new query, and the current one shown.
        search_terminal();
        show_terminal_match();
        return;
    }
    show_search_hit();
}

platform::ui::Div RootView::text_input_element(platform::ui::Context<RootView>& cx) {
    using namespace platform::ui;
    return canvas(nullptr,
                  [view = cx.weak_entity(), focus = focus_handle](Bounds bounds, PaintContext& paint) {
                      paint.handle_input(focus, bounds, std::make_shared<RootTextInput>(view, bounds));
                  })
        .absolute()
        .top(px(0))
        .left(px(0))
        .size_full();
}

}  // namespace vantorel::shell
