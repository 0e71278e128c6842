#pragma once
// What the last painted frame of a window shows of its texts, for tests that check how labels fit.

#include <string>

#include "platform/ui/window.hpp"

namespace platform::ui {

// Whether a text painted inside the element's bounds in the window's last frame was cut short with "…".
bool shows_cut_text(const Window& window, const ElementInfo& element);

// What the element's text shows in the window's last frame, painted inside its bounds: the text, with "…"
// in place of the part that was cut; empty where it was not painted there.
std::string shown_text(const Window& window, const ElementInfo& element);

}  // namespace platform::ui
