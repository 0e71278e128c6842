#pragma once
// Opens a link, file or folder with the desktop's default program, through the platform's opener. The opener
// hands the target to the desktop as one argument: nothing in it is split or run by a shell.

#include <functional>
#include <string>
#include <string_view>

namespace platform::ui {
class PlatformServices;
template <class T>
class Context;
}  // namespace platform::ui

namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

// An empty target opens nothing. The opener runs in the background: `failed`, when given, hears its error
// later on the UI thread.
void open_with_shell(platform::ui::PlatformServices& services, std::string_view target,
                     std::function<void(std::string)> failed = {});

// `open_with_shell` from a window: when the opener fails, the window's toast says so with the
// reason ("Can't open {name}: …", a file by its name, a link whole). Every way the window opens a file or
// link outside itself — a file the editor will not take from the tree or the @-list, the file menu's
// default program, a link in the chat, the palette's project folder — goes through here.
void open_with_shell_from_window(std::string_view target, platform::ui::Context<shell::RootView>& cx);

// The toast of a target the window could not open, and why.
void show_open_failed(shell::RootView& view, std::string_view target, std::string_view reason);

}  // namespace vantorel::handlers
