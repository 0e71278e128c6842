/*
 * Routes a menu item's action to the active window or else the application, and handles
 * termination requests.
 */
#include "platform/ui/menu.hpp"

#include "platform/ui/app.hpp"

namespace platform::ui {

bool dispatch_menu_item(App& app, const MenuItem& item) {
    if (item.separator) return false;
    if (Window* window = app.active_window()) {
        return window->dispatch_action(item.action);  // falls back to the application's handler
    }
    return app.dispatch_app_action(item.action);
}

void dispatch_terminate(App& app) {
    // The quit action is tried only if terminate returns false, and app.quit() only if both do.
    if (!app.dispatch_app_action(actions::terminate) && !app.dispatch_app_action(actions::quit)) app.quit();
}

}  // namespace platform::ui
