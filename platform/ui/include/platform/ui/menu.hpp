#pragma once
// The application's named actions and the menu model's dispatch. SDL2 has no native menu bar: the model is kept
// by the back end and its items are dispatched like key bindings, to the active window first.

#include <string_view>

#include "platform/ui/services.hpp"

namespace platform::ui {

class App;

namespace actions {
inline constexpr std::string_view quit = "vantorel::Quit";
inline constexpr std::string_view new_window = "vantorel::NewWindow";
inline constexpr std::string_view close_window = "vantorel::CloseWindow";
// The system asks the program to end (SIGHUP, SIGINT, SIGTERM, SIGQUIT, the display connection lost):
// nobody is at the window to answer a question.
inline constexpr std::string_view terminate = "vantorel::Terminate";
}  // namespace actions

// Dispatches `actions::terminate` to the application's handler; without one, `actions::quit`; without
// that either, the application quits.
void dispatch_terminate(App& app);

// Runs the item's action on the active window's focus path, else the application's handler; false when no
// handler took it. A separator dispatches nothing.
bool dispatch_menu_item(App& app, const MenuItem& item);

}  // namespace platform::ui
