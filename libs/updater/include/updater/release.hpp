#pragma once

#include <optional>
#include <string>

namespace updater {

// One platform's entry of the release manifest.
struct Release {
    std::string url;                     // the installer file that is downloaded and verified
    std::string sha256;                  // 64 hexadecimal digits, either case
    std::string download_url;            // a page for fetching the release by hand; empty when absent
    std::optional<std::string> version;  // this platform's own version, when the entry names one

    bool operator==(const Release&) const = default;
};

// A newer release found by the update check: what a window's release slot holds.
struct ReleaseInfo {
    std::string version;  // the resolved version text
    Release release;

    bool operator==(const ReleaseInfo&) const = default;
};

}  // namespace updater
