#pragma once
// The window's one text input, as the composer and the workspace entry line show it: the input text with
// its selection highlighted and, while the input has focus, a blinking caret; the placeholder when the text
// is empty. A left press inside the focused text runs the caller's press action with the laid-out text and
// the pointer (the composer's moves the caret there). Keyboard editing belongs to the
// window's key dispatcher; the caller's surrounding box gives the focus (`focus_input`), the id and the size.

#include <functional>
#include <string_view>

#include "platform/ui/element.hpp"
#include "platform/ui/entity.hpp"
#include "platform/ui/geometry.hpp"
#include "platform/ui/text.hpp"
#include "state/text_fingerprint.hpp"

namespace platform::ui {
class Window;
}
namespace vantorel::shell {
class RootView;
}

namespace vantorel::dialogs {

// The input element for this frame, to be placed inside the caller's box. `placeholder` is shown when the
// input is empty (already in the window's language). Building it changes nothing of the view but its
// one-entry cache of the laid-out input text (`input_text_cache`), which is reused while nothing is selected
// and the text is unchanged.
using InputPress =
    std::function<void(shell::RootView&, const platform::ui::TextLayout&, platform::ui::Point pointer)>;
platform::ui::Div render_text_input(shell::RootView& view, std::string_view placeholder,
                                    platform::ui::Window& window, platform::ui::Context<shell::RootView>& cx,
                                    InputPress on_press);

}  // namespace vantorel::dialogs
