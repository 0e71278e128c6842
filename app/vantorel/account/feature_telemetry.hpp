#pragma once
// Usage events of the workspace planner's features, each posted once on a thread of its own to the account
// service's "/telemetry/feature", while the user's usage-analytics switch is on. Nothing is queued, stored,
// retried or logged.

#include "vantorel_core/store/json_value.hpp"

#include <string>
#include <string_view>

#include "account/telemetry_post.hpp"

namespace vantorel::account {

// The process-wide usage-analytics switch, on when the process starts; every window shares it.
void set_usage_analytics(bool enabled);
bool usage_analytics();

// {"feature", "platform", "os", "appVersion", "metadata"} in this order; metadata that is not an object is
// sent as an empty object.
vantorel_core::Json build_feature_event(std::string_view feature, const vantorel_core::Json& metadata,
                                           std::string_view os, std::string_view app_version);

// The thread body: resolves the base address (`builtin` when nothing overrides it), fetches the access token
// and posts the event; every failure is silent.
void post_feature_event(const vantorel_core::Json& event,
                        std::string_view builtin = account_client::builtin_base_url());

// Called on the UI thread. With the switch off it does nothing; otherwise it builds the event and starts
// `post_feature_event` on a new thread without waiting for it.
void track_feature(std::string_view feature, const vantorel_core::Json& metadata,
                   const StartThread& start = start_detached_thread);

}  // namespace vantorel::account
