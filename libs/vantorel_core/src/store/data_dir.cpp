/*
 * Chooses the data folder from the environment: VANTOREL_DATA_DIR is used as it is, while
 * XDG_DATA_HOME and HOME get subfolders added.
 */
#include "vantorel_core/store/data_dir.hpp"

#include "base/env.hpp"

namespace vantorel_core {

std::filesystem::path data_dir() {
    if (auto dir = env_var("VANTOREL_DATA_DIR")) return std::filesystem::path(*dir);
    if (auto xdg = env_var("XDG_DATA_HOME")) return std::filesystem::path(*xdg) / "vantorel";
    // Without HOME the result is relative to the working directory: ./.local/share/vantorel.
    std::filesystem::path home = env_var("HOME").value_or(".");
    return home / ".local" / "share" / "vantorel";
}

}  // namespace vantorel_core
