#include "state/update_status_read.hpp"

namespace vantorel::shell {

updater::UpdateStatus read_update_status(DownloadStatusSlot& slot) { return slot.load(); }

}  // namespace vantorel::shell
