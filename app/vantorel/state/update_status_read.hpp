#pragma once
// The window's read of its installer-download status (the render, the settings' update row, the update
// start).

#include "state/window_services.hpp"

namespace vantorel::shell {

// A copy of the status, taken under the slot's lock.
updater::UpdateStatus read_update_status(DownloadStatusSlot& slot);

}  // namespace vantorel::shell
