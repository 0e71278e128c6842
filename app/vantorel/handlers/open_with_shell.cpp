#include "handlers/open_with_shell.hpp"

#include <string>

#include "platform/ui/services.hpp"

namespace vantorel::handlers {

void open_with_shell(platform::ui::PlatformServices& services, std::string_view target) {
    if (target.empty()) return;
    services.open_url(std::string(target));
}

}  // namespace vantorel::handlers
