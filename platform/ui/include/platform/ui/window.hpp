#pragma once
// A window: its root view, the frame pipeline (render, layout, prepaint, paint, present) and input dispatch.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/element.hpp"
#include "platform/ui/events.hpp"
#include "platform/ui/focus.hpp"
#include "platform/ui/input_handler.hpp"

namespace platform::ui {

class App;
class PlatformWindow;
class Scene;

struct WindowOptions {
    std::string title;
    std::optional<Bounds> bounds;  // none: centred 1440 × 900 on the primary display
    bool maximized = false;
    std::optional<Bounds> restore_bounds;
    bool focus = true, show = true, movable = true, resizable = true, minimizable = true;
    std::optional<std::string> close_action;  // the action a close request dispatches; none closes at once
};

// A type-erased root view: whatever renders an element tree for the window.
struct AnyView {
    std::function<Div(Window&)> render;
    std::uint64_t entity_id = 0;
};

// What a test can read of an element of the last painted frame. Colours are resolved: hover and group-hover
// styles of that frame are applied.
struct ElementInfo {
    Bounds bounds;
    std::optional<Color> background;
    float opacity = 1;
    Color text_color;
    Color border_color;
    Sides<float> border_widths;
    std::optional<Cursor> cursor;  // the element's own cursor style
    float font_size = 0;           // the inherited text style, in px
    FontWeight font_weight = FontWeight::Normal;
    std::string text;  // every text below the element, in order
    std::vector<ElementId> id_path;
    // A styled-text leaf, or a box with exactly one styled-text leaf below it: that text's runs and its
    // layout handle (for hit tests such as position_for_index). Otherwise no runs and no layout.
    std::vector<TextRun> runs;
    std::optional<TextLayout> text_layout;
};

class Window {
  public:
    Window(App& app, std::uint64_t window_id);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    App& app();
    std::uint64_t window_id() const;

    // Requests a frame; frames come only from input, notifications, timers and running animations.
    void refresh();
    void close();
    bool is_closed() const;
    float rem_size() const;
    void set_rem_size(float px);
    Size viewport_size() const;
    Point mouse_position() const;

    FocusHandle new_focus_handle();
    void focus(const FocusHandle& handle);
    void blur();
    bool is_focused(const FocusHandle& handle) const;

    // From a listener: the event goes no further out.
    void stop_propagation();
    // From a paint step: while `focus` is focused, committed and composed text goes to `handler`.
    void handle_input(const FocusHandle& focus, Bounds bounds, std::shared_ptr<InputHandler> handler);
    void cancel_composition();
    // Runs the innermost element handler for the action on the focus path, else the application's.
    bool dispatch_action(std::string_view name);
    bool has_active_drag() const;

    // Frame pipeline.
    void set_root(AnyView root);
    void attach(std::unique_ptr<PlatformWindow> platform_window);
    PlatformWindow* platform_window();
    bool needs_frame() const;   // something changed, or an animation runs
    bool needs_redraw() const;  // something changed (animations aside)
    // A whole frame: render, layout, paint, present.
    void draw();
    // What the loop draws when needs_frame(): a whole frame when something changed or an animation runs,
    // else a repaint of the canvases whose paint cells changed.
    void draw_pending();
    const Scene& scene() const;

    // Input, as the back end delivers it.
    void handle_mouse_down(MouseButton button, Point position, Modifiers modifiers = {}, int click_count = 1);
    void handle_mouse_up(MouseButton button, Point position, Modifiers modifiers = {});
    void handle_mouse_move(Point position, PressedButtons pressed = {}, Modifiers modifiers = {});
    void handle_scroll_wheel(Point position, Point delta, ScrollUnit unit, Modifiers modifiers = {});
    // A key press; its text (if any) reaches the input handler unless a listener suppressed it.
    void handle_key_down(const Keystroke& keystroke);
    // Text the platform delivers separately from the key (SDL_TEXTINPUT). Text paired with a suppressed key
    // press (the same text, before the next key press) is dropped.
    void handle_text_input(const std::string& text);
    void handle_composition(const std::string& text, std::optional<Utf16Range> marked_selection);
    // Dispatches the window's close action when it has one, else closes.
    void handle_close_request();
    void set_close_action(std::optional<std::string> action);
    void handle_resize(Size size);

    // Inspection of the last painted frame.
    std::vector<ElementInfo> find_elements(const std::vector<ElementId>& id_path) const;
    // Text and styled-text leaves whose text equals `text` (or contains it, when `whole` is false).
    std::vector<ElementInfo> find_text_elements(std::string_view text, bool whole = true) const;
    std::uint64_t frame_count() const;   // whole frames: render, layout, paint
    std::uint64_t repaint_count() const;  // repaints of the canvases whose paint cells changed
    std::uint64_t notify_count() const;
    void count_notify();
    std::size_t element_state_count() const;
    std::size_t text_shape_count() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform::ui
