// The window's relay hooks as the default window services fill them: the process-wide broadcast and inboxes,
// and the pairing button's thread body.

#include <gtest/gtest.h>

#include "relay/event_bus.hpp"
#include "relay_node/relay_inbox.hpp"
#include "relay_node_fixture.hpp"
#include "state/window_services.hpp"
#include "testing/relay_phone.hpp"

namespace vantorel {
namespace {

using testing_support::ScriptedResponse;

// Two sessions, s1 and s2, share the same queues, and each take passes a predicate that picks by
// session. Whatever a predicate turns down must still be there for a later take, and whatever it
// accepts must be gone.
TEST(RelayWindowHooks, TakesComeFromTheProcessInboxes) {
    const auto services = shell::default_window_services();
    const auto every = [](std::string_view) { return true; };
    // Asked before this test creates the inboxes, so the hook has to give an empty list at that
    // point too.
    EXPECT_TRUE(services.take_relay_messages(every).empty());
    create_relay_inboxes();
    ASSERT_TRUE(send_message(relay_inboxes(), "s1", "from the phone").ok());
    ASSERT_TRUE(send_message(relay_inboxes(), "s2", "for another window").ok());
    // The Reject queued here has to come out of the hook as `allow == false`.
    ASSERT_TRUE(answer_permission(relay_inboxes(), "s1", "current", relay::PermissionDecision::Reject).ok());
    // A window takes only the sends it can place; the others stay for another window.
    std::vector<shell::RemoteSend> taken = services.take_relay_messages([](std::string_view id) { return id == "s1"; });
    // An ASSERT, because the lines below index `taken[0]`.
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].session_id, "s1");
    EXPECT_EQ(taken[0].text, "from the phone");
    EXPECT_FALSE(taken[0].answer) << "nobody waits for a send queued without a receipt";
    ASSERT_TRUE(answer_permission(relay_inboxes(), "s2", "current", relay::PermissionDecision::Approve).ok());
    // Both answers are queued by now, the Reject for s1 and the Approve for s2, so a result of one
    // shows that the predicate was applied.
    const std::vector<shell::RemotePermissionAnswer> answered = services.take_relay_permission_answers(
        [](const shell::RemotePermissionAnswer& answer) { return answer.session_id == "s1"; });
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].permission_id, "current");
    EXPECT_FALSE(answered[0].allow);
    // Two answers were queued and one was taken, so accepting everything finds exactly one more.
    EXPECT_EQ(services.take_relay_permission_answers([](const shell::RemotePermissionAnswer&) { return true; }).size(),
              1u)
        << "another window's answer stayed";
    // The s2 message passed over by the first take comes out here; the empty take after it shows
    // that taking removes.
    taken = services.take_relay_messages(every);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].session_id, "s2");
    EXPECT_TRUE(services.take_relay_messages(every).empty());
}

TEST(RelayWindowHooks, PublishersReachSubscribers) {
    const auto services = shell::default_window_services();
    auto bus = relay::relay_event_bus();
    // Subscribed before anything is published, so both events fall within this receiver's
    // lifetime.
    auto receiver = relay::relay_subscribe(*bus);
    services.publish_relay_text(*bus, "s1", "text");
    services.publish_relay_permission(*bus, "s1", "current", "rm -rf build");
    // Events are expected in publishing order, the text first and then the permission prompt.
    auto text = receiver.try_receive();
    ASSERT_TRUE(text && text->kind == relay::RelayReceipt::Kind::Event);
    EXPECT_EQ(text->event.text, "text");
    auto prompt = receiver.try_receive();
    ASSERT_TRUE(prompt && prompt->event.permission);
    EXPECT_EQ(prompt->event.permission->detail, "rm -rf build");
}

class RelayPairHookTest : public ::testing::Test, public testing::RelayNodeEnvironment {};

TEST_F(RelayPairHookTest, PairingButtonStoresTheIssuedCode) {
    const auto services = shell::default_window_services();
    auto slot = std::make_shared<shell::PairCodeSlot>();
    // The slot is read right after the call, so the hook must have stored its answer by the time
    // it returns.
    services.request_pair_code(slot);
    EXPECT_EQ(slot->load(), std::optional<PairCodeAnswer>(PairCodeAnswer{"", PairCodeFailure::NotLoggedIn}));  // nobody signed in
    sign_in();
    // The reply is queued before the second request, which consumes it.
    service.enqueue(ScriptedResponse::with_body(200, R"({"code":"K7Q2"})"));
    services.request_pair_code(slot);
    EXPECT_EQ(slot->load(), std::optional<PairCodeAnswer>(PairCodeAnswer{"K7Q2"}));
    // Two calls but one request: the signed-out call was answered without reaching the service.
    ASSERT_EQ(service.request_count(), 1u);
    EXPECT_EQ(service.requests()[0].body, R"({"nodeId":""})");  // no node has bound in this process
}

}  // namespace
}  // namespace vantorel
