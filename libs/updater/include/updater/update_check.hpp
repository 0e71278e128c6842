#pragma once
// Whether the manifest lists a release newer than the running program for this platform, and the
// daily thread that keeps a window's release slot up to date.

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "updater/release.hpp"
#include "vantorel_core/protocol/program_version.hpp"

namespace updater {

// Fetches a URL and gives the response body as text.
using FetchInterface = std::function<vantorel_core::Result<std::string>(const std::string& url)>;

// The manifest's platform key for this build: "linux-x86_64" on x86-64, else "unknown" (never updated).
std::string_view current_platform_key();
// The built-in manifest address and the download host's root page (both https, set at configure time).
std::string_view built_in_manifest_url();
std::string_view download_host_page();

// Request limits of one manifest fetch.
struct HttpAgent {
    std::chrono::milliseconds connect_timeout{30'000};
    std::optional<std::chrono::milliseconds> total_timeout = std::chrono::milliseconds(15'000);
};

// A GET of the URL; the body must be UTF-8 of at most 10 MiB.
vantorel_core::Result<std::string> fetch_manifest(const HttpAgent& agent, const std::string& url);

// An error when the manifest cannot be fetched; none when there is no newer release (an unreadable
// manifest included); otherwise the newer release.
vantorel_core::Result<std::optional<ReleaseInfo>> check_for_update(std::string_view running_version,
                                                                    std::string_view platform_key,
                                                                    const std::string& manifest_url,
                                                                    const FetchInterface& fetch);

struct DailyCheckSettings {
    std::string running_version{vantorel_core::program_version};
    std::string platform_key{current_platform_key()};
    std::string manifest_url{built_in_manifest_url()};
    // Default: fetch_manifest with a new HttpAgent per cycle.
    FetchInterface fetch;
    std::chrono::seconds period{86'400};
    // Waits for the period; returns false when the wait ended because a stop was requested. Default: a
    // wait that a stop request ends at once.
    std::function<bool(std::chrono::seconds, std::stop_token)> sleep;
    // Told after each check whether it read a manifest (true) or could not fetch one (false).
    std::function<void(bool manifest_read)> checked;
};

// Puts a newer release into the window's release slot.
using ReleaseSink = std::function<void(ReleaseInfo)>;

// The thread body: checks at once, then once per period until a stop is requested, and publishes each newer
// release found. Failures and "no update" publish nothing, so an earlier release stays; `checked` hears of both.
void check_updates_daily(const ReleaseSink& publish, std::stop_token stop, DailyCheckSettings settings);

}  // namespace updater
