#pragma once
// The release manifest ("quenlet-latest.json"): one `Release` per platform key and an optional version
// for all platforms.

#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "updater/release.hpp"

namespace updater {

// The release for `platform_key` with its resolved version (the entry's own, else the top-level one); none
// when the manifest is valid but lists no release for that platform. Text that is not a manifest is an error.
vantorel_core::Result<std::optional<ReleaseInfo>> parse_manifest(std::string_view text,
                                                                std::string_view platform_key);

}  // namespace updater
