#pragma once
// The window's reads of its update slots: the installer-download status (the render, the settings' update
// row, the update start) and the release the daily update check found (the update buttons).

#include <optional>

#include "state/window_services.hpp"

namespace vantorel::shell {

// A copy of the status, taken under the slot's lock.
updater::UpdateStatus read_update_status(DownloadStatusSlot& slot);

// A copy of the known release, taken under the slot's lock; none while no newer release is known.
std::optional<updater::ReleaseInfo> read_release_info(ReleaseSlot& slot);

}  // namespace vantorel::shell
