/*
 * Checks which model and reasoning effort a role name yields, and how the gateway address follows
 * from VANTOREL_RELAY. ScopedEnv sets or unsets that variable around each check, and a client's
 * base_url must agree with gateway_base_url.
 */
#include "agent/turn/model_roles.hpp"

#include <gtest/gtest.h>

#include "testing/temp_dir.hpp"

namespace agent {
namespace {

using testing_support::ScopedEnv;

// Role names are case-sensitive: "Architect" gets the same model without an effort as "flow" and
// the empty name do.
TEST(ModelRoles, RoleTable) {
    struct Case {
        const char* role;
        const char* model;
        std::optional<std::string> effort;
    } cases[] = {
        {"architect", "vantorel-v1-pro", "max"}, {"logic", "vantorel-v1-pro", "high"},
        {"flow", "vantorel-v1", std::nullopt},   {"Architect", "vantorel-v1", std::nullopt},
        {"", "vantorel-v1", std::nullopt},
    };
    ScopedEnv base("VANTOREL_RELAY", "https://gw.example.com/v1");
    for (const auto& c : cases) {
        GatewayClient client = hosted_client_for_role(c.role, "tok");
        EXPECT_EQ(client.model, c.model) << c.role;
        EXPECT_EQ(client.reasoning_effort, c.effort) << c.role;
        EXPECT_EQ(client.token, "tok");
        EXPECT_FALSE(client.temperature || client.top_p || client.max_tokens ||
                     client.reasoning_effort_override);
        EXPECT_EQ(client.tokens_used(), 0u);
        EXPECT_EQ(client.agent.connect_timeout, std::chrono::seconds(15));
        EXPECT_EQ(client.agent.read_timeout, std::chrono::seconds(75));
        EXPECT_EQ(client.agent.write_timeout, std::chrono::seconds(30));
        EXPECT_EQ(client.agent.stream_deadline, std::chrono::seconds(120));
    }
}

TEST(ModelRoles, GatewayBase) {
    // Read inside a lambda so the variable is unset only for this call; the result serves below as
    // the expected fallback.
    const std::string built_in = [] {
        ScopedEnv unset("VANTOREL_RELAY", nullptr);
        return gateway_base_url();
    }();
    EXPECT_EQ(built_in.rfind("https://", 0), 0u);
    EXPECT_NE(built_in.back(), '/');
    EXPECT_EQ(built_in.substr(built_in.size() - 3), "/v1");

    // All trailing slashes are removed, so "/" becomes empty. A variable set to nothing stays
    // empty and does not bring back the built-in address, while a value that is not valid UTF-8
    // does.
    struct Case {
        const char* value;
        std::string expected;
    } cases[] = {
        {"http://127.0.0.1:8080/v1", "http://127.0.0.1:8080/v1"},
        {"http://127.0.0.1:8080/v1///", "http://127.0.0.1:8080/v1"},
        {"/", ""},
        {"", ""},
        {"http://host/\xff", built_in},
    };
    for (const auto& c : cases) {
        ScopedEnv base("VANTOREL_RELAY", c.value);
        EXPECT_EQ(gateway_base_url(), c.expected) << c.value;
        EXPECT_EQ(hosted_client_for_role("flow", "").base_url, c.expected) << c.value;
    }
}

}  // namespace
}  // namespace agent
