/*
 * Each read returns a copy through load, so the caller holds no lock afterwards.
 */
#include "state/update_status_read.hpp"

namespace vantorel::shell {

updater::UpdateStatus read_update_status(DownloadStatusSlot& slot) { return slot.load(); }

std::optional<updater::ReleaseInfo> read_release_info(ReleaseSlot& slot) { return slot.load(); }

}  // namespace vantorel::shell
