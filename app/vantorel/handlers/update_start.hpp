#pragma once
// The release the daily update check found, as the update button reads it.

#include <optional>

#include "state/window_services.hpp"

namespace vantorel::shell {

// A copy of the known release, taken under the slot's lock; none while no newer release is known.
std::optional<updater::ReleaseInfo> read_release_info(ReleaseSlot& slot);

}  // namespace vantorel::shell
