#include "shell/window_services.hpp"

namespace vantorel::shell {

WindowServices default_window_services() { return {}; }
void install_window_services(WindowServices) {}
const WindowServices& installed_window_services() {
    static WindowServices services;
    return services;
}
bool usage_analytics_enabled() { return true; }

}  // namespace vantorel::shell
