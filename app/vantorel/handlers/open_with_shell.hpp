#pragma once
// Opens a link, file or folder with the desktop's default program, through the platform's opener. The opener
// hands the target to the desktop as one argument: nothing in it is split or run by a shell. Every way the
// window hands something to the desktop goes through here, so every failure shows in the window: a file the
// editor will not take from the tree or the @-list, the file menu's default program and its "reveal", a link
// in the chat, the palette's project folder, the sidebar's "Open folder", a pane header's folder button, the
// sign-in's browser, the rulebook, the dashboard's web page, the support mail, the update's download page.

#include <functional>
#include <string>
#include <string_view>

namespace platform::ui {
template <class T>
class Context;
}  // namespace platform::ui

namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

// An opener for the window of `cx` that any thread may call (the sign-in's worker opens its browser through
// one). An empty target opens nothing. The opener runs in the background; when it fails, the window's toast
// says so with the reason ("Can't open {name}: …", a file or folder by its name, a link whole).
std::function<void(std::string_view target)> window_opener(platform::ui::Context<shell::RootView>& cx);

// `window_opener(cx)(target)`.
void open_with_shell_from_window(std::string_view target, platform::ui::Context<shell::RootView>& cx);

// Shows the folder that holds `path` in the desktop's file manager; a failure shows as open_with_shell_from_window's.
void reveal_from_window(std::string_view path, platform::ui::Context<shell::RootView>& cx);

// The toast of a target the window could not open, and why.
void show_open_failed(shell::RootView& view, std::string_view target, std::string_view reason);

}  // namespace vantorel::handlers
