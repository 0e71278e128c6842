#pragma once
// How every main window is opened: the shared window options, a new secondary window for the "New Window"
// action or a later start's request, the keyboard's new window, and the task that serves later starts.

#include <optional>
#include <string>

#include "platform/ui/window.hpp"

namespace platform::ui {
class App;
}
namespace vantorel_core {
class InstanceGuard;
}

namespace vantorel::shell {

// The smallest a main window can be made (the desktop back end keeps every window of the program from
// being made smaller): every row of every view still keeps its controls whole at this size (the
// window-size tests lay the window out at it), and the panes keep a column to write in beside both side
// panels.
inline constexpr platform::ui::Size kMainWindowMinSize{800, 560};

// Every main window: titled "Vantorel", maximized over the primary display's whole rectangle (1440 × 900 at
// the origin when the platform reports no display), focused, shown, movable, resizable and minimizable.
platform::ui::WindowOptions main_window_options(platform::ui::App& app);

// Opens a new secondary window on `folder` (the working directory when it is absent or blank) and activates
// the application; a refused window is logged and nothing else happens.
void open_requested_window(platform::ui::App& app, std::optional<std::string> folder);

// The keyboard's new window: as above without a folder, a refusal not logged, the application activated in
// either case.
void open_main_window(platform::ui::App& app);

// Serves the requests of later starts for the rest of the process: every 200 ms takes what the guard's channel
// holds, logs each request and opens its window, in arrival order. The task owns the guard.
void new_window_listener(platform::ui::App& app, vantorel_core::InstanceGuard guard);

// `value` as an optional text is written in the log: None, or Some("…") with backslashes and quotes escaped.
std::string optional_text_form(const std::optional<std::string>& value);
// `text` in double quotes with backslashes and quotes escaped.
std::string quoted_text_form(const std::string& text);

}  // namespace vantorel::shell
