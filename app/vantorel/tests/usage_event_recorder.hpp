#pragma once
// Records the usage events a window sends: the account service's address points at a loopback server for the
// recorder's life, and each posted event is read back as its feature name and metadata. The root view test
// host runs thread bodies inline, so an event is recorded before the call that sent it returns.

#include <string>
#include <utility>
#include <vector>

#include "testing/http_server.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/store/json_file.hpp"

namespace vantorel::testing {

struct UsageEvent {
    std::string feature;
    vantorel_core::Json metadata;
    bool operator==(const UsageEvent&) const = default;
};

class UsageEventRecorder {
  public:
    UsageEventRecorder() {
        server_.set_handler([](const testing_support::RecordedRequest&) {
            return testing_support::ScriptedResponse::with_body(204, "");
        });
    }

    std::vector<UsageEvent> events() const {
        std::vector<UsageEvent> out;
        for (const auto& request : server_.requests()) {
            if (request.target != "/telemetry/feature") continue;
            auto body = vantorel_core::Json::parse(request.body, nullptr, false);
            if (body.is_discarded()) continue;
            out.push_back({body.value("feature", std::string()), body.value("metadata", vantorel_core::Json())});
        }
        return out;
    }

  private:
    testing_support::HttpServer server_;
    testing_support::ScopedEnv billing_{"VANTOREL_BILLING", server_.url().c_str()};
};

}  // namespace vantorel::testing
