#pragma once
// The one way a main window's views and widgets attach listeners to their elements: the window's event glue
// between an element's callback and the root view. It sits just above the state, below every view, widget
// and handler; what a listener does is its caller's (the follow-ups many share, a toast and the clipboard,
// are in handlers/follow_ups.hpp).
//
// Every listener holds a weak handle to the window's root view and the small values the view copied while it
// rendered (an index, a flag, a short text); never a reference into the view. When its event arrives the
// listener finds the root view (nothing happens once the window is gone), runs its action with the only
// mutable access to it, and then asks for a redraw unless the call site chose `Redraw::No`. The UI layer
// runs the effects the action queued (redraws, deferred work, observers) when the outermost update ends; an
// action never updates its own root view a second time (the layer stops the program when one does), it works
// on the reference it is given.
//
// The button and hit-area conditions, the bubble phase and the press/release matching of clicks belong to
// the element the callback is attached to (`Div::on_click`, `on_mouse_down(button, …)`, …): a callback whose
// conditions fail is never called, so it costs nothing.
//
// Usage, in a view's render with the root view's context `cx`:
//   div().id({"row", i}).on_click(listener<ClickEvent>(cx, Redraw::Yes,
//       [i](RootView& view, const ClickEvent&, Window&, RootContext&) { view.active_pane = i; }));
//
// The translation units that use these templates include "state/root_view.hpp"; this header only names it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ui/entity.hpp"
#include "platform/ui/events.hpp"

namespace platform::ui {
class Window;
class PlatformServices;
struct ListScrollEvent;
}  // namespace platform::ui

namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

using RootView = shell::RootView;
using RootContext = platform::ui::Context<shell::RootView>;
using RootHandle = platform::ui::WeakEntity<shell::RootView>;

// Whether a listener asks for a redraw after its action. Every call site says which: there is no default.
enum class Redraw : bool { No = false, Yes = true };

// How an event reaches a listener: by const reference, except a key press, which a listener may keep from
// typing its text (`KeyDownEvent::suppress_text`).
template <class Event>
using EventArg = typename platform::ui::detail::ListenerArgument<Event>::type;

// The callback an element takes for a pointer or key event.
template <class Event>
using FrameCallback = std::function<void(EventArg<Event>, platform::ui::Window&)>;

// Every factory takes the root view's context of the frame being rendered, or the root handle itself
// (`cx.weak_entity()`): the rows of a virtual list are built while the list lays out, after the render's
// context is gone, so their item renderers capture the handle and make their listeners from it.

// A listener for a pointer or key event: `ClickEvent` (on_click), `MouseDownEvent` / `MouseUpEvent`
// (on_mouse_down / on_mouse_up with the button it answers to), `MouseMoveEvent` (on_mouse_move),
// `ScrollWheelEvent` (on_scroll_wheel) or `KeyDownEvent` (on_key_down).
// `action(RootView&, EventArg<Event>, Window&, RootContext&)`.
template <class Event, class Action>
FrameCallback<Event> listener(RootHandle root, Redraw redraw, Action action) {
    return [root = std::move(root), redraw, action = std::move(action)](EventArg<Event> event,
                                                                       platform::ui::Window& window) {
        // A closed window's view is gone: the listener does nothing and reports nothing.
        root.update([&](RootView& view, RootContext& root_cx) {
            action(view, event, window, root_cx);
            if (redraw == Redraw::Yes) root_cx.notify();
        });
    };
}
template <class Event, class Action>
FrameCallback<Event> listener(const RootContext& cx, Redraw redraw, Action action) {
    return listener<Event>(cx.weak_entity(), redraw, std::move(action));
}

// A listener for a named action dispatched to the focused element chain (on_action(name, …)).
// `action(RootView&, Window&, RootContext&)`.
template <class Action>
std::function<void(platform::ui::Window&)> action_listener(RootHandle root, Redraw redraw, Action action) {
    return [root = std::move(root), redraw, action = std::move(action)](platform::ui::Window& window) {
        root.update([&](RootView& view, RootContext& root_cx) {
            action(view, window, root_cx);
            if (redraw == Redraw::Yes) root_cx.notify();
        });
    };
}
template <class Action>
std::function<void(platform::ui::Window&)> action_listener(const RootContext& cx, Redraw redraw, Action action) {
    return action_listener(cx.weak_entity(), redraw, std::move(action));
}

// A listener for a dragged value of type `T` released over the element (on_drop<T>).
// `action(RootView&, const T&, Window&, RootContext&)`.
template <class T, class Action>
std::function<void(const T&, platform::ui::Window&)> drop_listener(RootHandle root, Redraw redraw, Action action) {
    return [root = std::move(root), redraw, action = std::move(action)](const T& value,
                                                                       platform::ui::Window& window) {
        root.update([&](RootView& view, RootContext& root_cx) {
            action(view, value, window, root_cx);
            if (redraw == Redraw::Yes) root_cx.notify();
        });
    };
}
template <class T, class Action>
std::function<void(const T&, platform::ui::Window&)> drop_listener(const RootContext& cx, Redraw redraw,
                                                                   Action action) {
    return drop_listener<T>(cx.weak_entity(), redraw, std::move(action));
}

// The scroll handler of a virtual list's state (ListState::set_scroll_handler). It is installed once, when
// the list state is made, not on every frame, and the list calls it without a window.
// `action(RootView&, const ListScrollEvent&, RootContext&)`.
template <class Action>
std::function<void(const platform::ui::ListScrollEvent&)> list_scroll_listener(RootHandle root, Redraw redraw,
                                                                                Action action) {
    return [root = std::move(root), redraw, action = std::move(action)](const platform::ui::ListScrollEvent& event) {
        root.update([&](RootView& view, RootContext& root_cx) {
            action(view, event, root_cx);
            if (redraw == Redraw::Yes) root_cx.notify();
        });
    };
}
template <class Action>
std::function<void(const platform::ui::ListScrollEvent&)> list_scroll_listener(const RootContext& cx,
                                                                                Redraw redraw, Action action) {
    return list_scroll_listener(cx.weak_entity(), redraw, std::move(action));
}

}  // namespace vantorel::handlers
