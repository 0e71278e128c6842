#pragma once
// Pointer and key events as listeners receive them; positions are window coordinates in logical pixels.

#include <cstdint>
#include <string>

#include "platform/ui/geometry.hpp"

namespace platform::ui {

enum class MouseButton : std::uint8_t { Left, Right, Middle };

struct Modifiers {
    bool control = false, alt = false, shift = false, platform = false;
    bool operator==(const Modifiers&) const = default;
};

// Which buttons are held during a move.
struct PressedButtons {
    bool left = false, right = false, middle = false;
    bool any() const { return left || right || middle; }
};

struct MouseDownEvent {
    MouseButton button = MouseButton::Left;
    Point position;
    Modifiers modifiers;
    int click_count = 1;
    Bounds bounds;  // the listening element's bounds in the last painted frame
};

struct MouseUpEvent {
    MouseButton button = MouseButton::Left;
    Point position;
    Modifiers modifiers;
    Bounds bounds;
};

struct MouseMoveEvent {
    Point position;
    PressedButtons pressed;
    Modifiers modifiers;
    Bounds bounds;
};

struct ClickEvent {
    MouseButton button = MouseButton::Left;
    Point position;
    Modifiers modifiers;
    int click_count = 1;
    Bounds bounds;
};

enum class ScrollUnit : std::uint8_t { Lines, Pixels };

struct ScrollWheelEvent {
    Point position;
    Point delta;  // positive x and y scroll the content towards its start (left and up)
    ScrollUnit unit = ScrollUnit::Pixels;
    Modifiers modifiers;
    Bounds bounds;

    Point pixel_delta(float line_height) const {
        return unit == ScrollUnit::Lines ? Point{delta.x * line_height, delta.y * line_height} : delta;
    }
};

// A key press: the key's name ("a", "enter", "f5", "shift", …), the text it types (may be empty) and
// modifiers.
struct Keystroke {
    std::string key;
    std::string text;
    Modifiers modifiers;

    // Parses "ctrl-shift-a", "alt-enter", "space", "cmd-k" (cmd/super/win are the platform key). Plain
    // printable keys without control or platform get their text: "a" types "a", "shift-a" types "A", "space"
    // types " ".
    static Keystroke parse(const std::string& written);
};

class KeyDownEvent {
  public:
    explicit KeyDownEvent(Keystroke keystroke) : keystroke_(std::move(keystroke)) {}
    const Keystroke& keystroke() const { return keystroke_; }
    const std::string& key() const { return keystroke_.key; }
    const Modifiers& modifiers() const { return keystroke_.modifiers; }
    // Keeps the text of this key press from reaching the text input handler; the event still reaches every
    // listener.
    void suppress_text() { text_suppressed_ = true; }
    bool text_suppressed() const { return text_suppressed_; }

  private:
    Keystroke keystroke_;
    bool text_suppressed_ = false;
};

}  // namespace platform::ui
