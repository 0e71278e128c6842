// The node's registration and the pairing code against a loopback fake of the account service.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "relay_node/pairing_gate.hpp"
#include "relay_node/relay_registration.hpp"
#include "relay_node_fixture.hpp"

namespace vantorel {
namespace {

using testing_support::ScopedEnv;
using testing_support::ScriptedResponse;

// The pairing code test spells this id out in the body it expects, so the two have to change
// together.
constexpr const char* node = "ab12";

// The environment is a base class, so the variables and the fake service are in place before the
// log, the services and the gate are built, and they outlast them when the test ends. The gate
// takes its path from that environment's folder and uses its default clock and account.
class RelayRegistrationTest : public ::testing::Test, public testing::RelayNodeEnvironment {
protected:
    testing::LogCapture log;
    RelayAccountServices services;
    RelayPeerGate gate{dir / "data/relay_peers.json"};

    RelayRegistrationTest() {
        // A fixed name keeps the expected bodies the same on every machine.
        services.host_name = [] { return std::string("workstation"); };
    }
};

TEST_F(RelayRegistrationTest, SignedInRegistrationSendsTheBodyInItsKeyOrder) {
    sign_in("secret-token");
    // A 204 with an empty body counts as success, so no warning may follow.
    service.enqueue(ScriptedResponse::with_body(204, ""));
    register_relay_node("0123abcd", services);
    ASSERT_EQ(service.request_count(), 1u);
    const auto request = service.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/relay/register");
    EXPECT_EQ(request.header("authorization"), "Bearer secret-token");
    EXPECT_EQ(request.header("content-type"), "application/json");
    // The body is compared as text, so the key order counts as well as the values. System,
    // platform and version are literals here and have to follow when the node sends other ones.
    EXPECT_EQ(request.body,
              R"({"nodeId":"0123abcd","name":"workstation","os":"linux","platform":"x86_64","appVersion":"0.2.85"})");
    EXPECT_TRUE(log.warnings().empty());
}

// Empty values keep their keys in the body. Neither one stops the request or causes a key to be
// left out.
TEST_F(RelayRegistrationTest, EmptyNodeIdAndHostNameAreStillSent) {
    sign_in();
    services.host_name = [] { return std::string(); };
    service.enqueue(ScriptedResponse::with_body(200, "{}"));
    register_relay_node("", services);
    ASSERT_EQ(service.request_count(), 1u);
    EXPECT_EQ(service.requests()[0].body,
              R"({"nodeId":"","name":"","os":"linux","platform":"x86_64","appVersion":"0.2.85"})");
}

TEST_F(RelayRegistrationTest, WithoutAnAccountNothingIsSentOrLogged) {
    // There is no sign-in here. Three calls show that a repeated attempt stays as silent as the
    // first.
    for (int i = 0; i < 3; ++i) register_relay_node(node, services);
    EXPECT_EQ(service.request_count(), 0u);
    EXPECT_TRUE(log.warnings().empty());
}

TEST_F(RelayRegistrationTest, FailuresWarnAtEveryRepetition) {
    sign_in();
    struct Case {
        ScriptedResponse response;
        const char* warning;
    };
    const Case cases[] = {
        {ScriptedResponse::with_body(401, "{}"), "vantorel::relay_node|relay register 실패: HTTP 상태 401"},
        {ScriptedResponse::with_body(500, "oops"), "vantorel::relay_node|relay register 실패: HTTP 상태 500"},
    };
    // Two statuses with two calls each give four warnings in order: 401, 401, 500, 500. A logger
    // that dropped repeated messages would fail the comparison.
    std::vector<std::string> expected;
    for (const auto& c : cases)
        for (int repetition = 0; repetition < 2; ++repetition) {
            service.enqueue(c.response);
            register_relay_node(node, services);
            expected.push_back(c.warning);
        }
    EXPECT_EQ(log.warnings(), expected);
}

TEST_F(RelayRegistrationTest, TransportFailureWarns) {
    sign_in();
    // The service closes the connection without a status, so the reason after the fixed prefix is
    // not compared.
    service.enqueue(ScriptedResponse::hang_up());
    register_relay_node(node, services);
    const auto warnings = log.warnings();
    ASSERT_EQ(warnings.size(), 1u);
    // Finding the prefix at position 0 means that the warning starts with it.
    EXPECT_EQ(warnings[0].rfind("vantorel::relay_node|relay register 실패: ", 0), 0u) << warnings[0];
    // The access token from sign_in begins with "token", so this check would catch it in the log
    // text.
    EXPECT_EQ(warnings[0].find("token"), std::string::npos);
}

TEST_F(RelayRegistrationTest, BaseEndingInSlashIsUsedAsItStandsForRegistrationOnly) {
    sign_in();
    // Overrides the fixture's address for this test. The responses are served in the order they
    // are queued, so registration has to come before the pairing code.
    ScopedEnv slash("VANTOREL_BILLING", (service.url() + "/").c_str());
    service.enqueue(ScriptedResponse::with_body(200, "{}"));
    service.enqueue(ScriptedResponse::with_body(200, R"({"code":"K7Q2"})"));
    register_relay_node(node, services);
    EXPECT_EQ(issue_pair_code(node, gate, services).code, "K7Q2");
    ASSERT_EQ(service.request_count(), 2u);
    // Registration appends its path to the base as it is, so the final slash of the base doubles.
    // The pairing request drops that slash first.
    EXPECT_EQ(service.requests()[0].target, "//relay/register");
    EXPECT_EQ(service.requests()[1].target, "/relay/pair-code");
}

TEST_F(RelayRegistrationTest, BillingUrlIsTheFallbackBase) {
    sign_in();
    // The first variable has to be cleared, since the fixture sets it and the fallback would not
    // be used.
    ScopedEnv primary("VANTOREL_BILLING", nullptr);
    ScopedEnv fallback("BILLING_URL", (service.url() + "/").c_str());
    service.enqueue(ScriptedResponse::with_body(200, "{}"));
    register_relay_node(node, services);
    ASSERT_EQ(service.request_count(), 1u);
    EXPECT_EQ(service.requests()[0].target, "//relay/register");
}

TEST_F(RelayRegistrationTest, TokenIsNeverSentToAPlainRemoteAddress) {
    sign_in();
    // The fixture's service is also reached over plain HTTP but on loopback, where the other tests
    // do send the token. A base outside loopback ends in a single warning, and the node does not
    // turn to the fixture's service instead.
    ScopedEnv remote("VANTOREL_BILLING", "http://192.0.2.1:9");
    register_relay_node(node, services);
    const auto warnings = log.warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("vantorel::relay_node|relay register 실패: ", 0), 0u);
    EXPECT_EQ(service.request_count(), 0u);
}

TEST_F(RelayRegistrationTest, PairCodeAnswers) {
    sign_in("tok");
    struct Case {
        const char* name;
        ScriptedResponse response;
        PairCodeAnswer answer;
        std::vector<std::string> warnings;
    };
    // An empty text is a valid code and logs nothing, while a number is not turned into text.
    // Readable JSON without a text code gives NoCode, and an answer that is not JSON gives
    // AnswerUnreadable. For an error status the answer carries the status, but the logged warning
    // does not.
    const Case cases[] = {
        {"a text code", ScriptedResponse::with_body(200, R"({"code":"K7Q2","expiresIn":600})"), {"K7Q2"}, {}},
        {"an empty code", ScriptedResponse::with_body(200, R"({"code":""})"), {""}, {}},
        {"a numeric code", ScriptedResponse::with_body(200, R"({"code":1234})"), {"", PairCodeFailure::NoCode},
         {"vantorel|pair code 발급 실패: pair code 누락"}},
        {"no code", ScriptedResponse::with_body(200, R"({"other":"x"})"), {"", PairCodeFailure::NoCode},
         {"vantorel|pair code 발급 실패: pair code 누락"}},
        {"not an object", ScriptedResponse::with_body(200, R"(["K7Q2"])"), {"", PairCodeFailure::NoCode},
         {"vantorel|pair code 발급 실패: pair code 누락"}},
        {"not JSON", ScriptedResponse::with_body(200, "K7Q2"), {"", PairCodeFailure::AnswerUnreadable},
         {"vantorel|pair code 발급 실패: 빌링 응답 파싱 실패"}},
        {"an error status", ScriptedResponse::with_body(403, "{}"), {"", PairCodeFailure::RequestFailed, "HTTP 403"},
         {"vantorel|pair code 발급 실패: 빌링 서버 요청 실패"}},
    };
    for (const auto& c : cases) {
        // Takes over from the fixture's log for one round, so each case sees its own warnings
        // alone. It puts the fixture's log back when the round ends.
        testing::LogCapture own;
        service.enqueue(c.response);
        EXPECT_EQ(issue_pair_code(node, gate, services), c.answer) << c.name;
        EXPECT_EQ(own.warnings(), c.warnings) << c.name;
    }
    // Runs over the requests of all the cases, so the failed ones must have sent the same path,
    // body and token too.
    for (const auto& request : service.requests()) {
        EXPECT_EQ(request.target, "/relay/pair-code");
        EXPECT_EQ(request.body, R"({"nodeId":"ab12"})");
        EXPECT_EQ(request.header("authorization"), "Bearer tok");
    }
}

TEST_F(RelayRegistrationTest, PairCodeWithoutAccountIsNotLoggedIn) {
    // The node id is empty as well, yet the failure reported is the missing account. Unlike
    // registration without an account, this one leaves a warning.
    EXPECT_EQ(issue_pair_code("", gate, services), (PairCodeAnswer{"", PairCodeFailure::NotLoggedIn}));
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"vantorel|pair code 발급 실패: not_logged_in"});
    EXPECT_EQ(service.request_count(), 0u);
}

// The window's slot as the pairing button holds it.
struct TextSlot {
    std::mutex mutex;
    // Empty until an answer is stored. A failure is stored as an answer too, with an empty code
    // and its reason, so an empty slot is not the same as a failed request.
    std::optional<PairCodeAnswer> value;
    void store(std::optional<PairCodeAnswer> next) {
        std::lock_guard lock(mutex);
        value = std::move(next);
    }
};

TEST_F(RelayRegistrationTest, PairingButtonThreadStoresTheCodeOrTheEmptyText) {
    auto slot = std::make_shared<TextSlot>();
    request_pair_code(slot, "");
    EXPECT_EQ(slot->value, std::optional<PairCodeAnswer>(PairCodeAnswer{"", PairCodeFailure::NotLoggedIn}));
    sign_in();
    // The slot still holds the failure from the first request, so the last check passes only if
    // the new code replaces it.
    service.enqueue(ScriptedResponse::with_body(200, R"({"code":"ZX9"})"));
    request_pair_code(slot, "ab");
    EXPECT_EQ(slot->value, std::optional<PairCodeAnswer>(PairCodeAnswer{"ZX9"}));
}

}  // namespace
}  // namespace vantorel
