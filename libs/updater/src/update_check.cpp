/*
 * Looks for a newer release at a fixed interval and publishes what it finds. Each round fetches
 * the manifest, parses it for this platform, checks that its version and digest are usable and
 * compares the version with the running one. A check has three outcomes: an error, an empty answer
 * when there is nothing to offer, or the release. The loop passes on only the last, and it treats
 * an error like an empty answer apart from the flag given to the checked callback.
 */
#include "updater/update_check.hpp"

#include <condition_variable>
#include <mutex>
#include <utility>

#include "base/utf8.hpp"
#include "platform/http/client.hpp"
#include "updater/download.hpp"
#include "updater/manifest.hpp"
#include "updater/version.hpp"

#ifndef VANTOREL_UPDATE_MANIFEST_URL
#define VANTOREL_UPDATE_MANIFEST_URL "https://download.vantorel.com/quenlet-latest.json"
#endif
#ifndef VANTOREL_DOWNLOAD_PAGE
#define VANTOREL_DOWNLOAD_PAGE "https://download.vantorel.com/"
#endif

namespace updater {

namespace {

using vantorel_core::Error;
using vantorel_core::Result;

constexpr std::size_t manifest_limit_bytes = 10 * 1024 * 1024;

// Waits until the period is over or a stop is requested.
bool sleep_unless_stopped(std::chrono::seconds period, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate is constantly false, so a spurious wake-up goes back to waiting and only the
    // timeout or the stop token ends it. No other thread uses the mutex; the wait just needs a
    // lock.
    wake.wait_for(lock, stop, period, [] { return false; });
    return !stop.stop_requested();
}

}  // namespace

std::string_view current_platform_key() {
#if defined(__x86_64__)
    return "linux-x86_64";
#else
    // check_for_update answers this key with "nothing to offer" before it fetches anything.
    return "unknown";
#endif
}

std::string_view built_in_manifest_url() { return VANTOREL_UPDATE_MANIFEST_URL; }
std::string_view download_host_page() { return VANTOREL_DOWNLOAD_PAGE; }

Result<std::string> fetch_manifest(const HttpAgent& agent, const std::string& url) {
    platform::http::Request request;
    request.url = url;
    request.timeouts.connect = agent.connect_timeout;
    request.timeouts.total = agent.total_timeout;
    auto response = platform::http::send(std::move(request));
    if (!response) return Error{"매니페스트 요청 실패", {response.error().description}};
    if (response.value().status() >= 400)
        return Error{"매니페스트 요청 실패", {"HTTP status " + std::to_string(response.value().status())}};
    auto body = response.value().read_to_end(manifest_limit_bytes);
    if (!body) return Error{"매니페스트 본문 읽기 실패", {body.error().description}};
    // Checked before the text is returned, so callers of this function receive valid UTF-8 or an
    // error.
    if (!vantorel_core::is_valid_utf8(body.value())) return Error{"매니페스트 본문 읽기 실패", {"not UTF-8"}};
    return std::move(body.value());
}

Result<std::optional<ReleaseInfo>> check_for_update(std::string_view running_version, std::string_view platform_key,
                                                     const std::string& manifest_url, const FetchInterface& fetch) {
    using Answer = std::optional<ReleaseInfo>;
    if (platform_key == "unknown") return Answer();
    auto text = fetch(manifest_url);
    if (!text) return text.error();
    auto info = parse_manifest(text.value(), platform_key);
    if (!info) return info.error();
    if (!info.value()) return Answer();
    // A version that reads as no version would count as 0.0.0 and so as "up to date", and a digest that is
    // no SHA-256 can never verify a download: either is a manifest that cannot be used, not a check that
    // found nothing newer.
    if (!is_readable_version(info.value()->version))
        return Error{"매니페스트 버전 읽기 실패", {vantorel_core::to_valid_utf8(info.value()->version)}};
    if (!is_readable_version(running_version))
        return Error{"실행 중인 버전 읽기 실패", {std::string(running_version)}};
    if (!is_sha256_digest(info.value()->release.sha256))
        return Error{"매니페스트 sha256 형식 오류", {vantorel_core::to_valid_utf8(info.value()->release.sha256)}};
    // Equal versions count as up to date. Tags are cut off before parsing, so a running 1.4.0-rc1
    // and an offered 1.4.0 both read as 1, 4, 0 and give no offer.
    if (parse_version(info.value()->version) <= parse_version(running_version)) return Answer();
    return std::move(info.value());
}

// The first check runs at once and the wait follows it. A failed check is not repeated early; the
// next one comes after the full period. The callbacks run on the calling thread, so a slow one
// delays the next round.
void check_updates_daily(const ReleaseSink& publish, std::stop_token stop, DailyCheckSettings settings) {
    if (!settings.fetch)
        settings.fetch = [](const std::string& url) { return fetch_manifest(HttpAgent{}, url); };
    if (!settings.sleep) settings.sleep = sleep_unless_stopped;
    while (!stop.stop_requested()) {
        auto found = check_for_update(settings.running_version, settings.platform_key, settings.manifest_url,
                                      settings.fetch);
        if (found && found.value()) publish(std::move(*found.value()));
        // Reports whether the check itself worked, so "nothing newer" counts as true. Moving the
        // release out above does not change this flag.
        if (settings.checked) settings.checked(found.ok());
        if (!settings.sleep(settings.period, stop)) break;
    }
}

}  // namespace updater
