#pragma once
// The per-user data directory, computed afresh on every call and never created here.

#include <filesystem>

namespace vantorel_core {

// VANTOREL_DATA_DIR as it is; else XDG_DATA_HOME/vantorel; else $HOME (or ".")/.local/share/vantorel.
std::filesystem::path data_dir();

}  // namespace vantorel_core
