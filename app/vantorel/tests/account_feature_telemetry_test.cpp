// Feature events: the switch, the event's exact bytes, the bearer header, the base address and its safety rule.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "account/feature_telemetry.hpp"
#include "account_client/token_store.hpp"
#include "account_test_support.hpp"
#include "platform/http/client.hpp"
#include "testing/http_server.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/store/json_file.hpp"

namespace vantorel::account {
namespace {

using namespace std::chrono_literals;
using testing_support::HttpServer;
using testing_support::ScopedEnv;
using testing_support::ScriptedResponse;
using testing_support::TempDir;
using vantorel_core::Json;
using vantorel::testing::token_with;

// Runs the thread body at once, so a test sees its request before it goes on, and counts the starts.
struct InlineStarts {
    int starts = 0;
    // The returned function keeps a pointer to this object, so the counter must outlive every call
    // made through it.
    StartThread start() {
        return [this](std::function<void()> body) {
            ++starts;
            body();
        };
    }
};

// Sends events to a local server through the environment, with account and settings folders of the
// test's own. Tests either go through `track_feature`, which heeds the switch and starts a thread,
// or call `post_feature_event` directly to look at the request alone.
class FeatureTelemetryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Status 204 with no body is enough for an event; a test that also expects a token refresh
        // sets its own handler.
        server.set_handler([](const testing_support::RecordedRequest&) { return ScriptedResponse::with_body(204, ""); });
    }
    // The switch outlives a single test. Setting it on here keeps a test that stops at a failed
    // assertion from leaving it off for the next one.
    void TearDown() override { set_usage_analytics(true); }

    // The folder and the server are declared first because the environment values below are built
    // from them.
    TempDir dir;
    HttpServer server;
    ScopedEnv billing{"VANTOREL_BILLING", server.url().c_str()};
    ScopedEnv billing_url{"BILLING_URL", nullptr};
    ScopedEnv data_home{"XDG_DATA_HOME", (dir / "share").c_str()};
    ScopedEnv config_home{"XDG_CONFIG_HOME", (dir / "config").c_str()};
};

// Every feature the program sends, with its metadata.
const std::vector<std::pair<std::string, Json>>& seven_features() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<std::pair<std::string, Json>> features = {
        {"workspace.summary.refresh", Json::object()},
        {"workspace.tab.open", Json{{"tab", "kanban"}}},
        {"workspace.todo.add", Json{{"has_due", true}}},
        {"workspace.kanban.add", Json::object()},
        {"workspace.calendar.event_add", Json{{"has_time", false}}},
        {"workspace.nudge.fired", Json{{"minutes_until", 15}}},
        {"workspace.view.init", Json{{"view", "dashboard"}}},
    };
    return features;
}

// With the switch off the events are dropped before a thread is even started, hence no starts as
// well as no requests. With it on, seven features give seven starts and seven requests.
TEST_F(FeatureTelemetryTest, SwitchOffStartsNoThreadAndSendsNothing) {
    InlineStarts counter;
    set_usage_analytics(false);
    for (const auto& [feature, metadata] : seven_features()) track_feature(feature, metadata, counter.start());
    EXPECT_EQ(counter.starts, 0);
    EXPECT_EQ(server.request_count(), 0u);

    set_usage_analytics(true);
    for (const auto& [feature, metadata] : seven_features()) track_feature(feature, metadata, counter.start());
    EXPECT_EQ(counter.starts, 7);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 7u);
    // Requests can be matched to features by position because the inline starter finishes one
    // before the next begins: index 1 is the tab event and index 5 the nudge.
    EXPECT_EQ(requests[1].body,
              R"({"feature":"workspace.tab.open","platform":"desktop-native","os":"linux","appVersion":"0.2.85",)"
              R"("metadata":{"tab":"kanban"}})");
    EXPECT_EQ(requests[5].body,
              R"({"feature":"workspace.nudge.fired","platform":"desktop-native","os":"linux","appVersion":"0.2.85",)"
              R"("metadata":{"minutes_until":15}})");
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/telemetry/feature");
        EXPECT_EQ(request.header("content-type"), "application/json");
    }
}

// A list, a text, null and a number each turn into an empty object, so the event keeps its shape.
// An object passes through with its keys in the order given, "z" before "a", and with "é" as plain
// UTF-8.
TEST(FeatureEventTest, MetadataThatIsNotAnObjectBecomesEmpty) {
    struct Case { Json metadata; std::string body; } cases[] = {
        {Json::array({1, 2}), R"({"feature":"f","platform":"desktop-native","os":"o","appVersion":"v","metadata":{}})"},
        {Json("text"), R"({"feature":"f","platform":"desktop-native","os":"o","appVersion":"v","metadata":{}})"},
        {Json(nullptr), R"({"feature":"f","platform":"desktop-native","os":"o","appVersion":"v","metadata":{}})"},
        {Json(7), R"({"feature":"f","platform":"desktop-native","os":"o","appVersion":"v","metadata":{}})"},
        {Json{{"z", 1}, {"a", "é"}},
         R"({"feature":"f","platform":"desktop-native","os":"o","appVersion":"v","metadata":{"z":1,"a":"é"}})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vantorel_core::to_compact_json(build_feature_event("f", c.metadata, "o", "v")), c.body)
            << c.metadata.dump();
}

// The event is sent in all three cases and only the header differs: no account gives none, a live
// token gives a bearer header, and an expired token whose refresh is refused gives none.
TEST_F(FeatureTelemetryTest, BearerOnlyWithAUsableToken) {
    const std::string live = token_with(R"({"sub":"u1","exp":4102444800})");
    // An expiry of 1000 seconds after the start of 1970 is long past, so this token needs a
    // refresh before it can be used.
    const std::string due = token_with(R"({"sub":"u1","exp":1000})");
    server.set_handler([&](const testing_support::RecordedRequest& request) {
        // A refresh of the due token is refused.
        if (request.target == "/auth/refresh") return ScriptedResponse::with_body(401, "{}");
        return ScriptedResponse::with_body(204, "");
    });
    struct Case { std::optional<std::string> stored; std::optional<std::string> authorization; } cases[] = {
        {std::nullopt, std::nullopt},
        {live, "Bearer " + live},
        {due, std::nullopt},
    };
    for (const auto& c : cases) {
        auto client = account_client::AccountClient::from_env();
        // Removes the account of the case before, so the case without a stored token really starts
        // without one.
        std::filesystem::remove(client.account_path);
        if (c.stored) {
            ASSERT_TRUE(account_client::save_account(client, account_client::stored_from_tokens(*c.stored, "r1", {})));
        }
        std::size_t before = server.request_count();
        post_feature_event(build_feature_event("workspace.kanban.add", Json::object(), "linux", "0.2.85"));
        auto requests = server.requests();
        // More than one request may arrive, since the expired token can bring a refresh call
        // first. The event is therefore taken from the end of the list and the count is only
        // required to grow.
        ASSERT_GT(requests.size(), before);
        const auto& sent = requests.back();
        EXPECT_EQ(sent.target, "/telemetry/feature");
        EXPECT_EQ(sent.header("content-type"), "application/json");
        EXPECT_EQ(sent.header("authorization"), c.authorization) << c.stored.value_or("no account");
    }
}

TEST(TelemetryBaseTest, ResolvesItsOwnWay) {
    using Env = std::map<std::string, std::string>;
    const std::string builtin = "https://built.in";
    // A set `VANTOREL_BILLING` decides alone: when it is empty the built-in address is used and
    // `BILLING_URL` is not consulted. `BILLING_URL` counts only when the first is unset, and it
    // too falls back to the built-in address when empty. All slashes at the end are dropped, so
    // "///" leaves an empty base.
    struct Case { Env env; std::string base; } cases[] = {
        {{}, builtin},
        {{{"VANTOREL_BILLING", ""}, {"BILLING_URL", "https://other"}}, builtin},
        {{{"BILLING_URL", "https://other//"}}, "https://other"},
        {{{"BILLING_URL", ""}}, builtin},
        {{{"VANTOREL_BILLING", "https://mine/"}, {"BILLING_URL", "https://other"}}, "https://mine"},
        {{{"VANTOREL_BILLING", "   "}}, "   "},  // blanks are kept, unlike the account client's rule
        {{{"VANTOREL_BILLING", "///"}}, ""},
        {{{"VANTOREL_BILLING", " https://mine/ "}}, " https://mine/ "},
    };
    for (const auto& c : cases) {
        // Reads from the case's map instead of the real environment. A missing name gives no
        // value, which the rule treats differently from a name set to an empty text.
        account_client::EnvLookup env = [&](const char* name) -> std::optional<std::string> {
            auto it = c.env.find(name);
            if (it == c.env.end()) return std::nullopt;
            return it->second;
        };
        EXPECT_EQ(telemetry_base_url(env, builtin), c.base);
    }
    // The built-in address loses its closing slashes as well.
    EXPECT_EQ(telemetry_base_url([](const char*) { return std::nullopt; }, "https://built.in//"), builtin);
}

TEST_F(FeatureTelemetryTest, BaseAddressForms) {
    const Json event = build_feature_event("workspace.summary.refresh", Json::object(), "linux", "0.2.85");
    {
        // Three slashes at the end of the base must not show up in the request's path.
        ScopedEnv slashes("VANTOREL_BILLING", (server.url() + "///").c_str());
        post_feature_event(event);
        ASSERT_EQ(server.request_count(), 1u);
        EXPECT_EQ(server.requests()[0].target, "/telemetry/feature");
    }
    {
        // Built-in address chosen by an empty VANTOREL_BILLING; the built-in one here is the test server.
        ScopedEnv empty("VANTOREL_BILLING", "");
        // Were this address chosen, the event would go to port 1 instead of the test server and
        // the count would stay at 1.
        ScopedEnv other("BILLING_URL", "http://127.0.0.1:1");
        post_feature_event(event, server.url());
        ASSERT_EQ(server.request_count(), 2u);
    }
}

TEST_F(FeatureTelemetryTest, PlainHttpToAnotherMachineIsNeverSent) {
    // 0.0.0.0 reaches this machine's listeners, but the client cannot know it is this machine: the address
    // counts as another machine's, and plain http to it would show the token to the network.
    const std::string elsewhere = "http://0.0.0.0:" + std::to_string(server.port());
    // The probe shows that the address does reach the test server. Without it, the missing event
    // below could just as well come from a network that does not route 0.0.0.0.
    platform::http::Request probe;
    probe.url = elsewhere + "/reachable";
    // Limits the whole exchange, so an address that never answers fails the test instead of
    // hanging it.
    probe.timeouts.total = 20s;
    ASSERT_TRUE(platform::http::send(std::move(probe)).ok()) << "the address must reach the test server";
    ASSERT_EQ(server.request_count(), 1u);

    ScopedEnv unsafe("VANTOREL_BILLING", elsewhere.c_str());
    post_feature_event(build_feature_event("workspace.kanban.add", Json::object(), "linux", "0.2.85"));
    // The one request is still the probe's; the event added none.
    EXPECT_EQ(server.request_count(), 1u);
}

}  // namespace
}  // namespace vantorel::account
