/*
 * Turns one use of a feature into one JSON post. `track_feature` checks the switch and builds the
 * event on the calling thread, then hands it to a started thread that resolves the address,
 * fetches the token and posts. The switch is shared between threads, so it is atomic.
 */
#include "account/feature_telemetry.hpp"

#include <atomic>

#include "vantorel_core/protocol/program_version.hpp"
#include "vantorel_core/store/json_file.hpp"

namespace vantorel::account {

using vantorel_core::Json;

namespace {

std::atomic<bool> analytics_switch{true};

}  // namespace

void set_usage_analytics(bool enabled) { analytics_switch.store(enabled); }

bool usage_analytics() { return analytics_switch.load(); }

Json build_feature_event(std::string_view feature, const Json& metadata, std::string_view os,
                         std::string_view app_version) {
    Json event = Json::object();
    event["feature"] = feature;
    event["platform"] = telemetry_platform;
    event["os"] = os;
    event["appVersion"] = app_version;
    event["metadata"] = metadata.is_object() ? metadata : Json::object();
    return event;
}

void post_feature_event(const Json& event, std::string_view builtin) {
    const std::string url = telemetry_base_url({}, builtin) + "/telemetry/feature";
    // A refused address ends here, before a token is fetched for it.
    if (!account_client::is_token_safe_url(url)) return;
    post_telemetry(url, vantorel_core::to_compact_json(event), telemetry_access_token());
}

void track_feature(std::string_view feature, const Json& metadata, const StartThread& start) {
    if (!usage_analytics()) return;
    Json event = build_feature_event(feature, metadata, telemetry_os, vantorel_core::program_version);
    // The thread owns the event, so the caller's arguments may go away once this returns;
    // switching analytics off later does not recall it.
    start([event = std::move(event)] { post_feature_event(event); });
}

}  // namespace vantorel::account
