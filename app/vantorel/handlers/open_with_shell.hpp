#pragma once
// Opens a link, file or folder with the desktop's default program, through the platform's opener. The opener
// hands the target to the desktop as one argument: nothing in it is split or run by a shell.

#include <string_view>

namespace platform::ui {
class PlatformServices;
}

namespace vantorel::handlers {

// An empty target opens nothing.
void open_with_shell(platform::ui::PlatformServices& services, std::string_view target);

}  // namespace vantorel::handlers
