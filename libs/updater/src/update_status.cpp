#include "updater/update_status.hpp"

namespace updater {

void set_update_message(UpdateStatusSlot& slot, UpdateStatus status) { slot.replace(std::move(status)); }

}  // namespace updater
