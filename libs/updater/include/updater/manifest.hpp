#pragma once
// The release manifest ("quenlet-latest.json"): one `Release` per platform key and an optional version
// for all platforms.

#include <string_view>

#include "base/result.hpp"
#include "updater/release.hpp"

namespace updater {

// The release for `platform_key` with its resolved version (the entry's own, else the top-level one).
vantorel_core::Result<ReleaseInfo> parse_manifest(std::string_view text, std::string_view platform_key);

}  // namespace updater
