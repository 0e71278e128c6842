/*
 * Translates SDL2 input data into the UI layer's own types: key names, modifier flags, scroll
 * deltas, composition ranges and cursor shapes. The functions are stateless and can be called in
 * any order. A key event goes through keystroke_from, which joins the name from key_name with the
 * flags from modifiers_from and the text supplied by the caller. The other functions are
 * independent conversions.
 */
#include "sdl_keys.hpp"

#include <cctype>

namespace platform::ui::sdl {

// Tries the fixed names first, then the numeric ranges, then SDL's own name. Left and right
// variants share one name, and so do Return and keypad Enter, so callers can't tell them apart.
std::string key_name(SDL_Keycode key) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER: return "enter";
        case SDLK_ESCAPE: return "escape";
        case SDLK_TAB: return "tab";
        case SDLK_BACKSPACE: return "backspace";
        case SDLK_DELETE: return "delete";
        case SDLK_UP: return "up";
        case SDLK_DOWN: return "down";
        case SDLK_LEFT: return "left";
        case SDLK_RIGHT: return "right";
        case SDLK_HOME: return "home";
        case SDLK_END: return "end";
        case SDLK_PAGEUP: return "pageup";
        case SDLK_PAGEDOWN: return "pagedown";
        case SDLK_SPACE: return "space";
        case SDLK_INSERT: return "insert";
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return "shift";
        case SDLK_LCTRL:
        case SDLK_RCTRL: return "control";
        case SDLK_LALT:
        case SDLK_RALT: return "alt";
        case SDLK_LGUI:
        case SDLK_RGUI: return "super";
        case SDLK_CAPSLOCK: return "capslock";
        case SDLK_MENU:
        case SDLK_APPLICATION: return "menu";
        case SDLK_KP_DIVIDE: return "/";
        case SDLK_KP_MULTIPLY: return "*";
        case SDLK_KP_MINUS: return "-";
        case SDLK_KP_PLUS: return "+";
        case SDLK_KP_PERIOD: return ".";
        default: break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return "f" + std::to_string(key - SDLK_F1 + 1);
    }
    // F13 to F24 need their own range because SDL's key codes for them do not follow on from F12.
    if (key >= SDLK_F13 && key <= SDLK_F24) {
        return "f" + std::to_string(key - SDLK_F13 + 13);
    }
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        return std::string(1, static_cast<char>('1' + (key - SDLK_KP_1)));
    }
    // SDL places keypad 0 after keypad 9, so the arithmetic above can't cover it.
    if (key == SDLK_KP_0) {
        return "0";
    }
    // Printable keys carry their unshifted character as the key code.
    if (key > 32 && key < 127) {
        return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(key))));
    }
    // Anything else by SDL's name, lower-case without spaces ("audionext", "printscreen").
    std::string name;
    for (const char* c = SDL_GetKeyName(key); c && *c; ++c) {
        if (*c != ' ') {
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        }
    }
    return name.empty() ? "unknown" : name;
}

Modifiers modifiers_from(Uint16 mod, bool right_alt_is_altgr) {
    Modifiers m;
    m.control = (mod & KMOD_CTRL) != 0;
    // The layout's AltGr is no modifier: the key is the character of a higher level it typed ("@" on
    // German Q), never an Alt chord.
    const bool altgr = right_alt_is_altgr && (mod & KMOD_RALT) != 0;
    // With AltGr active only the left Alt counts, so holding both Alt keys still reports alt.
    m.alt = (mod & (altgr ? KMOD_LALT : KMOD_ALT)) != 0;
    m.shift = (mod & KMOD_SHIFT) != 0;
    m.platform = (mod & KMOD_GUI) != 0;
    return m;
}

Point wheel_delta(const SDL_MouseWheelEvent& wheel) {
    // SDL negates both axes when the direction is flipped; multiplying by -1 undoes that. The
    // horizontal axis is then negated: a preciseX of 1.5 gives -1.5 normally and 1.5 when flipped.
    const float flip = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    return {-wheel.preciseX * flip, wheel.preciseY * flip};
}

Keystroke keystroke_from(const SDL_Keysym& keysym, std::string text, bool right_alt_is_altgr) {
    return Keystroke{key_name(keysym.sym), std::move(text), modifiers_from(keysym.mod, right_alt_is_altgr)};
}

// Converts a start and length counted in code points to UTF-16 offsets. For "a😀b" with start 1 and
// length 1 the result is {1, 3}, since the emoji takes two units. A negative argument yields no
// range.
std::optional<Utf16Range> marked_selection_from(const std::string& composition, int start, int length) {
    if (start < 0 || length < 0) {
        return std::nullopt;
    }
    // Walks the UTF-8 text once: characters before the cursor, then through the selection.
    std::size_t units = 0, begin = 0, end = 0;
    int chars = 0;
    bool begin_set = false;
    for (std::size_t i = 0; i < composition.size();) {
        if (chars == start) {
            begin = units;
            begin_set = true;
        }
        // Tested after the start, so a zero length returns an empty range at the cursor.
        if (chars == start + length) {
            end = units;
            return Utf16Range{begin, end};
        }
        unsigned char lead = static_cast<unsigned char>(composition[i]);
        std::size_t width = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        // Only four-byte sequences lie beyond the Basic Multilingual Plane and need a surrogate
        // pair.
        units += width == 4 ? 2 : 1;
        i += width;
        ++chars;
    }
    if (!begin_set) {
        begin = units;  // the cursor at the end, or past it: clamp
    }
    // A selection reaching the end of the text or beyond it stops at the last unit.
    return Utf16Range{begin, units};
}

SDL_SystemCursor system_cursor(Cursor cursor) {
    switch (cursor) {
        case Cursor::Arrow: return SDL_SYSTEM_CURSOR_ARROW;
        case Cursor::PointingHand: return SDL_SYSTEM_CURSOR_HAND;
        case Cursor::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
        case Cursor::ResizeLeftRight: return SDL_SYSTEM_CURSOR_SIZEWE;
        case Cursor::ResizeUpDown: return SDL_SYSTEM_CURSOR_SIZENS;
        case Cursor::Crosshair: return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case Cursor::NotAllowed: return SDL_SYSTEM_CURSOR_NO;
    }
    // Reached only by a value outside the cases above.
    return SDL_SYSTEM_CURSOR_ARROW;
}

}  // namespace platform::ui::sdl
