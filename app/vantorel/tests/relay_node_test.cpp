// The relay node on 127.0.0.1 with temporary folders: its key file, its bind, the start switch (in child
// processes, since the start flag is spent once per process) and phones served end to end.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <future>
#include <latch>
#include <thread>

#include "platform/p2p/identity.hpp"
#include "relay/event_bus.hpp"
#include "relay_node/pairing_gate.hpp"
#include "relay_node/relay_handler.hpp"
#include "relay_node/relay_inbox.hpp"
#include "relay_node/relay_node.hpp"
#include "relay_node/relay_registration.hpp"
#include "agent/tools/approval.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "agent/turn/jobs.hpp"
#include "handlers/sidebar_handlers.hpp"
#include "relay_node_fixture.hpp"
#include "root_view_host.hpp"
#include "testing/child.hpp"
#include "testing/relay_phone.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/store/settings.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel {
namespace {

using namespace std::chrono_literals;
using platform::p2p::SecretKey;
using relay::RelayRequest;
using relay::RelayResponse;
using testing_support::FakePhone;
using testing_support::read_file;
using testing_support::RelayNodeAddress;
using testing_support::ScopedEnv;
using testing_support::ScriptedResponse;
using testing_support::TempDir;
using testing_support::write_file;

// The limit for waits that normally end within milliseconds. It is used up only when something
// hangs, so raising it does not slow a passing run.
constexpr auto generous = std::chrono::seconds(60);

// Masks off the file type so that the result compares directly with 0600 or 0700. A failed stat is
// reported as a test failure and gives 0, because info starts zeroed.
mode_t mode_of(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

// The key is raw bytes that may include zeros, so the length is passed instead of relying on a
// terminator.
std::string key_text(const SecretKey& key) { return std::string(reinterpret_cast<const char*>(key.data()), key.size()); }

// Turns an answer into one line, so that a single comparison checks both its kind and its content:
// "sessions Fix the build", "history why because", "ok" or "error …". A history message needs at
// least one part, since at(0) throws on an empty list.
std::string describe(const std::optional<RelayResponse>& answer) {
    if (!answer) return "no answer";
    if (auto* rows = std::get_if<RelayResponse::Sessions>(&answer->body)) {
        std::string out = "sessions";
        for (const auto& r : rows->sessions) out += " " + r.title;
        return out;
    }
    if (auto* h = std::get_if<RelayResponse::History>(&answer->body)) {
        std::string out = "history";
        for (const auto& m : h->messages) out += " " + m.parts.at(0).text;
        return out;
    }
    if (std::holds_alternative<RelayResponse::Ok>(answer->body)) return "ok";
    return "error " + std::get<RelayResponse::Error>(answer->body).text;
}

// A node on its own thread with test parts: loopback bind, counted registrations, a pause the test ends.
class TestNode {
public:
    std::shared_ptr<relay::RelayEventBus> bus = relay::relay_event_bus();
    // Filled by the node. It stays null when the bind fails, which
    // BindFailureWarnsAndPublishesNothing checks.
    OnceSlot<std::string> node_id;
    // Atomic because the node's side counts up while a test polls it.
    std::atomic<int> registrations{0};

    TestNode(std::filesystem::path data_dir, relay::RelayHandler& handler, RelayPeerGate& gate,
             std::vector<platform::p2p::SocketAddress> bind = {{"127.0.0.1", 0}}) {
        // By default the node binds to port 0, which lets the system pick a free port; the real
        // one comes back through the bound callback.
        RelayNodeOptions options;
        options.data_dir = std::move(data_dir);
        options.bind_addresses = std::move(bind);
        options.worker_threads = 2;
        options.register_node = [this](const std::string& id) {
            // A plain string, written before the counter goes up and not guarded by the mutex.
            // Read it after stop() has joined the thread.
            registered_id = id;
            ++registrations;
        };
        options.register_interval = 5ms;
        // Returns true when the pause ran its full time and false when the test is stopping. The
        // wait ends at once when stopping is set, so stop() does not have to sit out an interval.
        options.pause = [this](std::chrono::milliseconds pause) {
            std::unique_lock lock(mutex);
            return !changed.wait_for(lock, pause, [this] { return stopping; });
        };
        options.handler = &handler;
        options.gate = &gate;
        options.node_id = &node_id;
        // Passes the bound addresses to the test and wakes address().
        options.bound = [this](const std::vector<platform::p2p::SocketAddress>& addresses) {
            std::lock_guard lock(mutex);
            this->addresses = addresses;
            changed.notify_all();
        };
        // Started at the end of the constructor, when the members it reaches through this are
        // ready. The lambda is mutable so that the options can be moved on into relay_node_thread.
        thread = std::thread([this, options = std::move(options)]() mutable {
            relay_node_thread(bus, std::move(options));
            // Reached when relay_node_thread returns, either after a stop or by itself after a
            // failed bind. Setting the flag under the lock keeps waiters from missing it.
            std::lock_guard lock(mutex);
            ended = true;
            changed.notify_all();
        });
    }

    // A test that leaves early through ASSERT still ends the node here; destroying a joinable
    // std::thread would terminate the program.
    ~TestNode() { stop(); }

    // The node's address once it is bound; none when it ended first.
    std::optional<RelayNodeAddress> address() {
        std::unique_lock lock(mutex);
        // Waits for either outcome, so a failed bind returns promptly and does not use up the
        // whole limit.
        changed.wait_for(lock, generous, [this] { return !addresses.empty() || ended; });
        if (addresses.empty()) return std::nullopt;
        // Relies on the node having stored its id before it reports its addresses, as the slot is
        // dereferenced without a check.
        auto id = platform::p2p::parse_node_id(*node_id.get());
        return RelayNodeAddress{addresses.at(0), *id};
    }

    bool wait_ended() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, generous, [this] { return ended; });
    }

    // Register each session a phone subscribes to; stop() publishes to these to let the node's
    // subscriptions finish.
    void follow(const std::string& session) { followed.push_back(session); }

    void stop() {
        // Makes a second call harmless: tests call stop() themselves, and the destructor calls it
        // again.
        if (!thread.joinable()) return;
        {
            std::lock_guard lock(mutex);
            // Set under the mutex, so a pause that has just checked the flag cannot go to sleep
            // and miss the notification.
            stopping = true;
            changed.notify_all();
        }
        // Subscriptions of phones that are gone end at their session's next event.
        while (!wait_ended_for(5ms))
            for (const auto& id : followed) relay::publish_relay_text(*bus, id, "closing");
        // By now ended is set, so the thread has nothing left to do but release the lock and
        // return.
        thread.join();
    }

    std::string registered_id;

private:
    // The short form of wait_ended for the loop in stop(), which publishes another round of events
    // each time it returns false.
    bool wait_ended_for(std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, wait, [this] { return ended; });
    }

    // Guards stopping, ended and addresses, which the node's side and the test share. One
    // condition variable serves all the waits, so changes are announced with notify_all.
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    bool ended = false;
    std::vector<platform::p2p::SocketAddress> addresses;
    // Used by the test's own thread through follow() and stop(), so it needs no lock.
    std::vector<std::string> followed;
    std::thread thread;
};

// A file of exactly 32 bytes is taken as the key. A missing file or one that is a byte short or
// long is replaced by a new key, which the second load must then return.
TEST(RelayNodeKey, KeyFileTable) {
    struct Case {
        const char* name;
        std::optional<std::size_t> existing;  // bytes already in the file; none: no file
        bool kept;
    };
    const Case cases[] = {
        {"missing", std::nullopt, false},
        {"31 bytes", 31, false},
        {"32 bytes", 32, true},
        {"33 bytes", 33, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        testing::LogCapture log;
        // Neither folder exists in the "missing" case, so that case also covers creating them.
        const auto path = dir / "nested/data/relay_node.key";
        std::string before;
        if (c.existing) {
            before = std::string(*c.existing, '\x5a');
            write_file(path, before);
        }
        const SecretKey first = load_or_create_node_key(path);
        const std::string stored = read_file(path);
        EXPECT_EQ(stored, key_text(first));
        // Without a file, before is empty and differs from the stored key, so this line also holds
        // for the "missing" case.
        EXPECT_EQ(stored == before, c.kept);
        // A kept file has the mode write_file gave it, so the mode is checked just for files the
        // loader wrote.
        if (!c.kept) {
            EXPECT_EQ(mode_of(path), 0600u);
        }
        EXPECT_EQ(load_or_create_node_key(path), first);  // the same identity on every later run
        EXPECT_TRUE(log.warnings().empty());
        // Counts the folder's entries: the key file must be the only one.
        const auto names = std::distance(std::filesystem::directory_iterator(path.parent_path()),
                                         std::filesystem::directory_iterator());
        EXPECT_EQ(names, 1) << "a temporary file was left behind";
    }
}

TEST(RelayNodeKey, MissingFoldersAreCreatedOwnerOnly) {
    TempDir dir;
    load_or_create_node_key(dir / "a/b/relay_node.key");
    EXPECT_EQ(mode_of(dir / "a"), 0700u);
    EXPECT_EQ(mode_of(dir / "a/b"), 0700u);
    EXPECT_EQ(mode_of(dir / "a/b/relay_node.key"), 0600u);
}

TEST(RelayNodeKey, UnwritablePathWarnsAndGivesAKeyForThisRunOnly) {
    TempDir dir;
    // A regular file in place of the folder makes creating anything below it fail whatever the
    // user's rights are, so this also works when the tests run as root.
    write_file(dir / "plain", "a file where the data folder should be");
    const auto path = dir / "plain/relay_node.key";
    testing::LogCapture log;
    const SecretKey first = load_or_create_node_key(path);
    const SecretKey second = load_or_create_node_key(path);
    // Nothing could be stored, so the second call has nothing to read and makes another key. Each
    // call logs its own warning.
    EXPECT_NE(first, second);
    const std::string warning =
        "vantorel::relay_node|relay 노드 키 저장 실패(" + path.string() + ") — 이번 부팅 임시키 사용";
    EXPECT_EQ(log.warnings(), (std::vector<std::string>{warning, warning}));
}

class RelayNodeTest : public ::testing::Test, public testing::RelayNodeEnvironment {
protected:
    testing::LogCapture log;
    // The gate reads its time from here, so adding to it ages a pairing code without waiting.
    std::chrono::steady_clock::time_point now{std::chrono::hours(1000)};
    // Declared before the handler, which is constructed with a reference to it.
    RelayInboxes inboxes;
    AppRelayHandler handler{inboxes};
    RelayPeerGate gate{dir / "data" / relay_peers_file_name, [this] { return now; }};

    RelayNodeTest() { create_relay_inboxes(inboxes); }

    // A pairing code issued by the fake service through the pairing button's thread body.
    std::string issue(const std::string& code, const std::string& node_id) {
        // The scripted answer must be queued before the request below is made.
        service.enqueue(ScriptedResponse::with_body(200, "{\"code\":\"" + code + "\"}"));
        auto slot = std::make_shared<PairSlot>();
        // Runs on the calling thread instead of a new one, so the slot can be read on the next
        // line. Passing the gate is what arms the code for the phones.
        request_pair_code(slot, node_id, &gate);
        // Keeps a missing answer apart from an empty code, which one test issues on purpose.
        return slot->value ? slot->value->code : "<absent>";
    }

    struct PairSlot {
        std::optional<PairCodeAnswer> value;
        void store(std::optional<PairCodeAnswer> next) { value = std::move(next); }
    };
};

TEST_F(RelayNodeTest, UnwritableKeyPathStillGivesAWorkingNodeWithAnotherIdNextRun) {
    write_file(dir / "plain", "x");
    std::string ids[2];
    for (auto& id : ids) {
        // The node is destroyed at the end of each round, so the second round is a fresh run. It
        // finds no stored key and gets another id.
        TestNode node(dir / "plain/data", handler, gate);
        ASSERT_TRUE(node.address());
        id = *node.node_id.get();
    }
    EXPECT_NE(ids[0], ids[1]);
    const auto warnings = log.warnings();
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("relay 노드 키 저장 실패(" + (dir / "plain/data/relay_node.key").string() + ")"),
              std::string::npos);
}

TEST_F(RelayNodeTest, BindFailureWarnsAndPublishesNothing) {
    asio::io_context io;
    // This socket holds the port for the whole test, so the node's own bind to it must fail.
    asio::ip::udp::socket taken(io, asio::ip::udp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    const auto port = taken.local_endpoint().port();
    TestNode node(dir / "data", handler, gate, {{"127.0.0.1", port}});
    ASSERT_TRUE(node.wait_ended());  // the node ends by itself
    EXPECT_EQ(node.node_id.get(), nullptr);
    EXPECT_EQ(node.registrations.load(), 0);
    const auto warnings = log.warnings();
    ASSERT_EQ(warnings.size(), 1u);
    // Compares just the beginning, since the system's own error text follows and differs between
    // machines.
    EXPECT_EQ(warnings[0].rfind("vantorel::relay_node|relay 노드 bind 실패: QUIC 엔드포인트 바인드 실패: ", 0), 0u)
        << warnings[0];
    EXPECT_TRUE(log.infos().empty());
}

TEST_F(RelayNodeTest, StartsLogsItsIdAndRegistersRepeatedly) {
    TestNode node(dir / "data", handler, gate);
    auto address = node.address();
    ASSERT_TRUE(address);
    const std::string id = *node.node_id.get();
    // Loads the file the node has written, so the published id can be checked against the id
    // derived from the stored key.
    const SecretKey key = load_or_create_node_key(dir / "data/relay_node.key");
    EXPECT_EQ(id, platform::p2p::node_id_text(platform::p2p::node_id_of(key)));
    EXPECT_EQ(mode_of(dir / "data/relay_node.key"), 0600u);
    // The list must hold exactly one line, so the start is logged once although registration
    // repeats.
    EXPECT_EQ(log.infos(), std::vector<std::string>{"vantorel::relay_node|relay 노드 기동 — node_id=" + id});
    const auto deadline = std::chrono::steady_clock::now() + generous;
    while (node.registrations.load() < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_GE(node.registrations.load(), 3);
    // Must come before registered_id is read, because the node may still be writing it until the
    // thread is joined.
    node.stop();
    EXPECT_EQ(node.registered_id, id);
}

TEST_F(RelayNodeTest, PhonesPairWithTheIssuedCodeAndAreServed) {
    sign_in();
    ASSERT_TRUE(vantorel_core::save_session("/work/p", "Fix the build",
                                            {{vantorel_core::ChatRole::User, "why"}, {vantorel_core::ChatRole::Assistant, "because"}})
                    .ok());
    const std::string own_id = vantorel_core::session_file_stem("/work/p", "Fix the build");
    std::optional<RelayNodeAddress> node_address;
    // Kept outside the block so that the phone can come back with the same identity in the node's
    // second run.
    platform::p2p::SecretKey phone_key = platform::p2p::generate_secret_key();
    std::string first_id;
    {
        TestNode node(dir / "data", handler, gate);
        node_address = node.address();
        ASSERT_TRUE(node_address);
        first_id = *node.node_id.get();
        const RelayNodeAddress at = *node_address;

        FakePhone phone(phone_key);
        // Before pairing, reading and sending are refused alike, and the refused text must not
        // reach the inbox.
        EXPECT_EQ(describe(phone.request(at, {RelayRequest::List{}}).answer()), "error 페어링되지 않은 기기");
        EXPECT_EQ(describe(phone.request(at, {RelayRequest::Send{own_id, "x"}}).answer()), "error 페어링되지 않은 기기");
        EXPECT_TRUE(take_relay_messages(inboxes).empty());

        EXPECT_EQ(issue("K7Q2", first_id), "K7Q2");
        ASSERT_EQ(service.request_count(), 1u);
        // The pairing service is told which node the code stands for.
        EXPECT_EQ(service.requests()[0].body, "{\"nodeId\":\"" + first_id + "\"}");
        // The code travels with an ordinary request: it pairs the phone, and the same request is
        // answered.
        EXPECT_EQ(describe(phone.request(at, {RelayRequest::List{}, std::string("K7Q2")}).answer()),
                  "sessions Fix the build");
        // No code this time; from here on the phone is recognised by its key.
        EXPECT_EQ(describe(phone.request(at, {RelayRequest::History{own_id}}).answer()), "history why because");
        // A window standing in: it takes the send for the session it shows and says the text reached it.
        std::vector<RelayInboxMessage> reached;
        // A send is not answered until a window settles its receipt, so the window has to run
        // beside the request. On one thread the two would wait for each other.
        std::thread window([&] {
            const auto deadline = std::chrono::steady_clock::now() + generous;
            while (reached.empty() && std::chrono::steady_clock::now() < deadline) {
                for (RelayInboxMessage& m :
                     take_relay_messages_for([&](std::string_view id) { return id == own_id; }, inboxes)) {
                    // Settling with no value means the text was accepted, and the phone gets "ok";
                    // a value would carry the reason for a refusal.
                    if (m.receipt) m.receipt->settle(std::nullopt);
                    reached.push_back(std::move(m));
                }
                std::this_thread::sleep_for(1ms);
            }
        });
        EXPECT_EQ(describe(phone.request(at, {RelayRequest::Send{own_id, "continue"}}).answer()), "ok");
        // The join makes reached readable here without a lock.
        window.join();
        EXPECT_EQ(reached, (std::vector<RelayInboxMessage>{{own_id, "continue"}}));
        // No window takes part here, so "ok" means that the answer was queued, not that a turn
        // received it. Always arrives in the inbox as true.
        EXPECT_EQ(describe(phone.request(at, {RelayRequest::Permission{own_id, "current",
                                                                        relay::PermissionDecision::Always}})
                               .answer()),
                  "ok");
        EXPECT_EQ(take_relay_permission_answers(inboxes),
                  (std::vector<RelayPermissionAnswer>{{own_id, "current", true}}));

        {
            auto follow = phone.connect(at);
            // Lets stop() end this subscription once the phone is gone.
            node.follow(own_id);
            ASSERT_TRUE(follow->ok() && follow->open_stream());
            ASSERT_TRUE(follow->write(testing_support::encode_relay_request({RelayRequest::Subscribe{own_id}}), true));
            const auto deadline = std::chrono::steady_clock::now() + generous;
            // The write can return before the node has subscribed, and text published before that
            // would not reach the phone, so the test waits for a receiver first.
            while (!node.bus->has_receivers() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
            relay::publish_relay_text(*node.bus, own_id, "live text");
            auto event = follow->next_event();
            ASSERT_TRUE(event);
            EXPECT_EQ(event->text, "live text");
        }

        FakePhone late;  // the spent code pairs nobody else
        EXPECT_EQ(describe(late.request(at, {RelayRequest::List{}, std::string("K7Q2")}).answer()),
                  "error 페어링되지 않은 기기");

        EXPECT_EQ(issue("EXP1", first_id), "EXP1");
        // Moves the clock by exactly the lifetime, so the code must already be invalid at that
        // instant and not just after it.
        now += pair_code_lifetime;
        EXPECT_EQ(describe(late.request(at, {RelayRequest::List{}, std::string("EXP1")}).answer()),
                  "error 페어링되지 않은 기기");

        EXPECT_EQ(issue("SIX6", first_id), "SIX6");
        // Sends the wrong codes SIX0 to SIX4, each from a new phone. The right code is refused
        // afterwards, so wrong tries are counted across phones and not for each one.
        for (int i = 0; i < 5; ++i) {
            FakePhone guesser;
            EXPECT_EQ(describe(guesser.request(at, {RelayRequest::List{}, std::string("SIX" + std::to_string(i))}).answer()),
                      "error 페어링되지 않은 기기");
        }
        EXPECT_EQ(describe(late.request(at, {RelayRequest::List{}, std::string("SIX6")}).answer()),
                  "error 페어링되지 않은 기기");

        // The service answers with an empty code. That must pair nobody, whether the phone sends
        // no code or an empty one.
        EXPECT_EQ(issue("", first_id), "");
        EXPECT_EQ(describe(late.request(at, {RelayRequest::List{}}).answer()), "error 페어링되지 않은 기기");
        EXPECT_EQ(describe(late.request(at, {RelayRequest::List{}, std::string("")}).answer()),
                  "error 페어링되지 않은 기기");

        EXPECT_EQ(issue("RACE", first_id), "RACE");
        FakePhone racer_a, racer_b;
        std::string answers[2];
        // Holds both threads until the other has arrived, so the two requests present the same
        // code as close together as possible.
        std::latch go(2);
        std::thread a([&] {
            go.arrive_and_wait();
            answers[0] = describe(racer_a.request(at, {RelayRequest::List{}, std::string("RACE")}).answer());
        });
        std::thread b([&] {
            go.arrive_and_wait();
            answers[1] = describe(racer_b.request(at, {RelayRequest::List{}, std::string("RACE")}).answer());
        });
        a.join();
        b.join();
        // Either phone may win. Sorting puts "error …" before "sessions …", so the checks below
        // require exactly one winner without naming it.
        std::sort(std::begin(answers), std::end(answers));
        EXPECT_EQ(answers[0], "error 페어링되지 않은 기기");
        EXPECT_EQ(answers[1], "sessions Fix the build");

        // A phone that is not paired gets no error text for a subscription: its stream ends
        // without an event.
        auto stranger = late.connect(at);
        ASSERT_TRUE(stranger->ok() && stranger->open_stream());
        ASSERT_TRUE(stranger->write(testing_support::encode_relay_request({RelayRequest::Subscribe{own_id}}), true));
        EXPECT_TRUE(stranger->stream_ended());
        relay::publish_relay_text(*node.bus, own_id, "not for strangers");
        // Nothing is expected, so the full wait is spent on every passing run; that is why it is
        // short.
        EXPECT_FALSE(stranger->next_event(50ms).has_value());
        EXPECT_TRUE(take_relay_messages(inboxes).empty());
    }

    // The next run on the same data directory keeps its id and still serves the paired phone.
    TestNode again(dir / "data", handler, gate);
    auto at = again.address();
    ASSERT_TRUE(at);
    // Same data directory, so the key file is read again and gives the same id.
    EXPECT_EQ(*again.node_id.get(), first_id);
    // A new phone object with the old key. It sends no code, so it is served because of its
    // earlier pairing.
    FakePhone phone(phone_key);
    EXPECT_EQ(describe(phone.request(*at, {RelayRequest::List{}}).answer()), "sessions Fix the build");
    for (const auto& line : log.warnings()) EXPECT_EQ(line.find("token-abc"), std::string::npos) << line;
}

// Signing out ends every paired phone's access until the same account signs in again; while another
// account is signed in they stay refused, and a phone paired then belongs to that account alone.
TEST_F(RelayNodeTest, SigningOutEndsEveryPairedPhonesAccess) {
    // The account that is signed in while the phone pairs. The phone loses access when it signs
    // out and regains it when it returns.
    sign_in("token-abc", std::string("user-1"));
    ASSERT_TRUE(vantorel_core::save_session("/work/p", "Fix the build", {{vantorel_core::ChatRole::User, "why"}}).ok());
    const std::string own_id = vantorel_core::session_file_stem("/work/p", "Fix the build");
    TestNode node(dir / "data", handler, gate);
    const std::optional<RelayNodeAddress> at = node.address();
    ASSERT_TRUE(at);
    const std::string node_id = *node.node_id.get();
    FakePhone phone;
    EXPECT_EQ(issue("P4IR", node_id), "P4IR");
    ASSERT_EQ(describe(phone.request(*at, {RelayRequest::List{}, std::string("P4IR")}).answer()),
              "sessions Fix the build");

    // One of each request that gets a single answer. Subscribe is tested apart from these, because
    // its answer is a stream.
    const RelayRequest requests[] = {{RelayRequest::List{}},
                                     {RelayRequest::History{own_id}},
                                     {RelayRequest::Send{own_id, "after sign-out"}},
                                     {RelayRequest::Permission{own_id, "current", relay::PermissionDecision::Approve}}};
    EXPECT_EQ(issue("NEW1", node_id), "NEW1");  // issued before the sign-out, presented after it
    // A subscription opened before the sign-out gets nothing published after it: its stream ends.
    auto follow = phone.connect(*at);
    node.follow(own_id);
    ASSERT_TRUE(follow->ok() && follow->open_stream());
    ASSERT_TRUE(follow->write(testing_support::encode_relay_request({RelayRequest::Subscribe{own_id}}), true));
    const auto deadline = std::chrono::steady_clock::now() + generous;
    while (!node.bus->has_receivers() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    relay::publish_relay_text(*node.bus, own_id, "while signed in");
    // Receiving this event proves that the subscription works, so the silence after the sign-out
    // is due to the sign-out.
    const std::optional<relay::RelayEvent> before = follow->next_event();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->text, "while signed in");
    sign_out();
    relay::publish_relay_text(*node.bus, own_id, "after sign-out");
    EXPECT_FALSE(follow->next_event().has_value()) << "no event after the sign-out";
    // The stream must really end; a quiet but open stream would leave the phone waiting.
    EXPECT_TRUE(follow->stream_ended());
    // A paired phone is told "signed out", while the newcomer below is told that it is not paired,
    // so the phone can tell the two apart.
    for (const RelayRequest& request : requests)
        EXPECT_EQ(describe(phone.request(*at, request).answer()), "error signed out");
    FakePhone newcomer;  // no code pairs while nobody is signed in
    EXPECT_EQ(describe(newcomer.request(*at, {RelayRequest::List{}, std::string("NEW1")}).answer()),
              "error 페어링되지 않은 기기");

    sign_in("token-xyz", std::string("user-2"));
    // Another account's sign-in gives no access to a phone paired under the first, and its error
    // is the same as with nobody signed in.
    EXPECT_EQ(describe(phone.request(*at, {RelayRequest::List{}}).answer()), "error signed out");

    sign_in("token-abc", std::string("user-1"));
    // No new code is needed: the pairing was suspended by the sign-out, not deleted.
    EXPECT_EQ(describe(phone.request(*at, {RelayRequest::List{}}).answer()), "sessions Fix the build");
    // The send and the permission answer refused above must not have been queued.
    EXPECT_TRUE(take_relay_messages(inboxes).empty());
    EXPECT_TRUE(take_relay_permission_answers(inboxes).empty());
}

// A phone paired (code "K7Q2") with a node that serves the windows of `host`.
struct PhoneOnWindows {
    // Members are set up in the order of their declaration: handler, gate, node, then at, which
    // waits until the node is bound. Tests must check that at has a value before they call ask().
    explicit PhoneOnWindows(vantorel::testing::RootViewHost& host)
        : host(host),
          gate(host.data_dir() / relay_peers_file_name, {}, [] { return std::optional<std::string>(""); }),
          node(host.data_dir() / "relay", handler, gate),
          at(node.address()) {
        // Puts the code on the gate directly, without asking the pairing service as issue() does.
        gate.arm("K7Q2");
    }

    // One request, answered while the windows run their update steps on this thread.
    std::string ask(const RelayRequest& request) {
        // The request waits for a window, and windows make progress only when this thread advances
        // them. Sending it from here would block the very steps it waits for.
        auto answer = std::async(std::launch::async, [&] { return describe(phone.request(*at, request).answer()); });
        const auto deadline = std::chrono::steady_clock::now() + generous;
        while (answer.wait_for(0ms) != std::future_status::ready && std::chrono::steady_clock::now() < deadline)
            host.backend().advance(host.app(), 50ms, 50ms);
        // Past the deadline this still blocks until the request returns, so the thread cannot
        // outlive the references it captured.
        return answer.get();
    }

    vantorel::testing::RootViewHost& host;
    // Uses the shared inboxes, the ones the windows take from. The long wait keeps a slow machine
    // from turning a send into a timeout error.
    AppRelayHandler handler{relay_inboxes(), SendWait{generous}};
    RelayPeerGate gate;
    // Declared after the handler and the gate, so it is destroyed before them and its thread is
    // joined while both still exist.
    TestNode node;
    std::optional<RelayNodeAddress> at;
    FakePhone phone;
};

// A phone's sends through the node, with two windows open: a send reaches the window whose pane shows its
// session, whichever window's step comes first, and a refusal says what is true: a stored session that no
// window shows is not open on the computer (and stays listed, so listing again would not help), an id the
// store does not hold is out of date.
TEST(RelayNodeWindows, SendsReachTheWindowShowingTheirSessionAndRefusalsSayWhy) {
    vantorel::testing::RootViewHost host;
    host.services().start_agent_worker = [](agent::WorkerJob) {};  // the turns the sends start are not run
    host.install();
    // The windows take their messages from these inboxes, so they are created before any window
    // opens.
    create_relay_inboxes();
    const std::string project = host.project().filename().string();
    // The third session is saved like the others but opened in no window, which makes it the "not
    // open" case below.
    for (const char* label : {"first s", "second s", "stored s"})
        ASSERT_TRUE(vantorel_core::save_session(project, label, {{vantorel_core::ChatRole::User, "earlier"}}).ok());
    std::vector<platform::ui::Entity<shell::RootView>> windows;
    for (const char* label : {"first s", "second s"}) {
        windows.push_back(host.open_new_window(host.project().string()));
        windows.back().update([&](shell::RootView& v, platform::ui::Context<shell::RootView>&) {
            // The slots must exist before a session can be opened in the active pane.
            v.ensure_pane_slots();
            handlers::open_session_in_active_pane(v, label, v.find_or_add_project(project));
        });
        ASSERT_EQ(windows.back().read().session_label, label);
    }

    PhoneOnWindows phone(host);
    ASSERT_TRUE(phone.at);
    auto ask = [&](const RelayRequest& request) { return phone.ask(request); };
    // This first request also pairs the phone, so the later ones carry no code.
    const std::string first_list = ask({RelayRequest::List{}, std::string("K7Q2")});
    for (const char* label : {"first s", "second s", "stored s"})
        ASSERT_NE(first_list.find(label), std::string::npos) << first_list;

    struct Case {
        const char* name;
        std::string label;
        std::string answer;
        int window;  // the window whose conversation the text reaches, or -1
    };
    const Case cases[] = {
        {"the first window's session", "first s", "ok", 0},
        {"the second window's session", "second s", "ok", 1},
        {"a stored session no window shows", "stored s", "error session not open on the computer — open it there first",
         -1},
        {"an id the store does not hold", "never stored", "error session changed — list again", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Contains the case's name, so text that arrived in an earlier case cannot pass for this
        // one.
        const std::string text = std::string("from the phone: ") + c.name;
        EXPECT_EQ(ask({RelayRequest::Send{vantorel_core::session_file_stem(project, c.label), text}}), c.answer);
        // Checks both windows: the expected one must show the text and the other must not. With -1
        // neither index matches, so neither window may show it.
        for (int w = 0; w < 2; ++w) {
            const std::vector<vantorel_core::ChatMessage>& shown = windows[w].read().messages;
            const bool reached = std::any_of(shown.begin(), shown.end(), [&](const vantorel_core::ChatMessage& m) {
                return m.role == vantorel_core::ChatRole::User && m.text == text;
            });
            EXPECT_EQ(reached, w == c.window) << "window " << w;
        }
    }
    // The refused session is still listed: the phone was not told to list again for it.
    const std::string again = ask({RelayRequest::List{}});
    for (const char* label : {"first s", "second s", "stored s"}) EXPECT_NE(again.find(label), std::string::npos) << again;
    EXPECT_TRUE(take_relay_messages().empty()) << "nothing is left for a later window";
}

// Two windows, each with a turn waiting for the user's approval of a command: a phone's answer reaches only
// the turn of the session it names, whichever window steps first. An answer that names no waiting request
// (a session nothing asks in, an id the request was not announced with) is dropped with a log line and
// never answers a request later.
TEST(RelayNodeWindows, APhoneAnswerReachesOnlyTheTurnThatAsked) {
    vantorel::testing::RootViewHost host;
    host.services().start_agent_worker = [](agent::WorkerJob) {};
    host.install();
    create_relay_inboxes();
    vantorel::testing::LogCapture log;
    const std::string project = host.project().filename().string();
    const char* labels[] = {"first s", "second s"};
    std::vector<platform::ui::Entity<shell::RootView>> windows;
    // Each window's turn asks to run a command, as its worker would: on a thread of its own, until answered.
    std::vector<std::future<bool>> decisions;
    for (const char* label : labels) {
        ASSERT_TRUE(vantorel_core::save_session(project, label, {{vantorel_core::ChatRole::User, "earlier"}}).ok());
        windows.push_back(host.open_new_window(host.project().string()));
        windows.back().update([&](shell::RootView& v, platform::ui::Context<shell::RootView>&) {
            v.ensure_pane_slots();
            handlers::open_session_in_active_pane(v, label, v.find_or_add_project(project));
        });
        // The gate and the cancel flag are copied out here, on the windows' thread, so the waiting
        // thread does not touch the window itself.
        const std::shared_ptr<agent::ApprovalGate> gate = windows.back().read().agent_control;
        const agent::SharedFlag cancel = windows.back().read().pane_cancel[0];
        // The command names the session, so the notes checked at the end show which request was
        // answered.
        decisions.push_back(std::async(std::launch::async, [gate, cancel, command = std::string("echo ") + label] {
            return gate->approve("bash", command, *cancel);
        }));
    }
    // True once a step of the window has picked up the request its turn made on the other thread.
    const auto waiting = [&](std::size_t w) { return windows[w].read().pending_command.has_value(); };
    const auto step_until = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + generous;
        while (!done() && std::chrono::steady_clock::now() < deadline) host.backend().advance(host.app(), 50ms, 50ms);
        return done();
    };
    // Both requests must be pending before the first answer is sent; an answer that comes earlier
    // names no waiting request and is dropped.
    ASSERT_TRUE(step_until([&] { return waiting(0) && waiting(1); }));

    PhoneOnWindows phone(host);
    ASSERT_TRUE(phone.at);
    ASSERT_NE(phone.ask({RelayRequest::List{}, std::string("K7Q2")}).find("first s"), std::string::npos);
    const auto id_of = [&](const std::string& label) { return vantorel_core::session_file_stem(project, label); };
    // A poll that does not block. Do not call it for a window whose decision was already taken
    // with get(), which leaves the future without a state.
    const auto answered = [&](std::size_t w) {
        return decisions[w].wait_for(0ms) == std::future_status::ready;
    };
    struct Case {
        const char* name;
        std::string session;
        std::string permission;
        relay::PermissionDecision decision;
        int window;  // the window whose turn the answer reaches, or -1 when it is dropped
        bool allow;
    };
    // The order matters. The second window is answered first, so that the third case meets a
    // session with nothing pending. The first window's request stays open through all the dropped
    // answers and is granted last.
    const Case cases[] = {
        {"the second window's session", id_of("second s"), "current", relay::PermissionDecision::Reject, 1, false},
        {"a session nothing asks in", id_of("stored elsewhere"), "current", relay::PermissionDecision::Approve, -1,
         false},
        {"the second window's session, answered already", id_of("second s"), "current",
         relay::PermissionDecision::Approve, -1, false},
        {"an id the request was not announced with", id_of("first s"), "p-7", relay::PermissionDecision::Approve, -1,
         false},
        {"the first window's session", id_of("first s"), "current", relay::PermissionDecision::Always, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Remembers how many warnings there were, so that a line from an earlier dropped answer is
        // not counted for this one.
        const std::size_t dropped_before = log.warnings().size();
        // The phone hears "ok" for dropped answers too, since it is answered before any window has
        // matched the request.
        EXPECT_EQ(phone.ask({RelayRequest::Permission{c.session, c.permission, c.decision}}), "ok");
        if (c.window >= 0) {
            const auto w = static_cast<std::size_t>(c.window);
            ASSERT_TRUE(step_until([&] { return answered(w); }));
            EXPECT_EQ(decisions[w].get(), c.allow);
        } else {
            const auto logged = [&] {
                const std::vector<std::string> lines = log.warnings();
                return std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(dropped_before), lines.end(),
                                   [&](const std::string& line) {
                                       // Both ids must stand in the same line, so that the log
                                       // tells which answer was dropped.
                                       return line.find(c.session) != std::string::npos &&
                                              line.find(c.permission) != std::string::npos;
                                   });
            };
            EXPECT_TRUE(step_until(logged)) << "the dropped answer is logged";
            // Checks just the first window, as the second one's decision has been taken by the
            // time the first dropped answer is sent.
            EXPECT_FALSE(answered(0)) << "the first window's turn still waits";
        }
        EXPECT_TRUE(take_relay_permission_answers().empty()) << "nothing is left for a later request";
    }
    // The note is looked up in the window's own language, so the check does not depend on the
    // machine's locale.
    const std::string denied = vantorel_core::i18n_lookup_with(windows[1].read().language, "perm.note.denied", "echo second s");
    const std::string approved =
        vantorel_core::i18n_lookup_with(windows[0].read().language, "perm.note.approved", "echo first s");
    EXPECT_EQ(windows[1].read().messages.back().text, denied);
    EXPECT_EQ(windows[0].read().messages.back().text, approved);
}

// A phone's text is sent as the composer's Enter sends it: a built-in command word runs its command in the
// window that shows the session ("/review" opens the Review tab, "/fork" forks the session) and reaches
// no model; any other text starts a turn.
TEST(RelayNodeWindows, ACommandWordFromThePhoneRunsAsTheComposersEnterRunsIt) {
    vantorel::testing::RootViewHost host;
    std::atomic<int> turns{0};
    // Counts the turns in place of running them, which shows whether a text would have reached a
    // model.
    host.services().start_agent_worker = [&turns](agent::WorkerJob) { ++turns; };
    host.install();
    create_relay_inboxes();
    const std::string project = host.project().filename().string();
    ASSERT_TRUE(vantorel_core::save_session(project, "work", {{vantorel_core::ChatRole::User, "earlier"}}).ok());
    platform::ui::Entity<shell::RootView> window = host.open_new_window(host.project().string());
    window.update([&](shell::RootView& v, platform::ui::Context<shell::RootView>&) {
        v.ensure_pane_slots();
        handlers::open_session_in_active_pane(v, "work", v.find_or_add_project(project));
        // Closes the panel and selects another tab, so the open panel with tab 1 seen later must
        // come from the command.
        v.side_panel_open = false;
        v.side_panel_tab = 0;
    });
    ASSERT_EQ(window.read().session_label, "work");

    PhoneOnWindows phone(host);
    ASSERT_TRUE(phone.at);
    auto ask = [&](const RelayRequest& request) { return phone.ask(request); };
    ASSERT_NE(ask({RelayRequest::List{}, std::string("K7Q2")}).find("work"), std::string::npos);
    auto send = [&](const std::string& text) {
        // Reads the label anew for each send, because "/fork" changes the session the window
        // shows; a stored id would point at the session left behind.
        return ask({RelayRequest::Send{vantorel_core::session_file_stem(project, window.read().session_label), text}});
    };
    auto shows_user_text = [&](std::string_view text) {
        const std::vector<vantorel_core::ChatMessage>& shown = window.read().messages;
        return std::any_of(shown.begin(), shown.end(), [&](const vantorel_core::ChatMessage& m) {
            // Trimmed before comparing, so " /review " kept as a message with its blanks would
            // still be found.
            return m.role == vantorel_core::ChatRole::User && vantorel_core::trim(m.text) == text;
        });
    };

    // The blanks around the word must not stop it from being taken as a command.
    EXPECT_EQ(send(" /review "), "ok");
    EXPECT_TRUE(window.read().side_panel_open);
    EXPECT_EQ(window.read().side_panel_tab, 1);
    EXPECT_EQ(window.read().session_label, "work");
    EXPECT_FALSE(shows_user_text("/review"));

    EXPECT_EQ(send("/fork"), "ok");
    // The fork is shown in the same window under a new label with this prefix, so the next send
    // goes to the fork.
    EXPECT_TRUE(window.read().session_label.starts_with("새 세션 ")) << window.read().session_label;
    EXPECT_FALSE(shows_user_text("/fork"));
    EXPECT_EQ(window.read().input, "") << "the composer's draft is as it was";
    EXPECT_EQ(turns.load(), 0) << "no command word started a turn";

    EXPECT_EQ(send("hello"), "ok");
    EXPECT_TRUE(shows_user_text("hello"));
    // One turn in total, started by "hello" and by neither command word.
    EXPECT_EQ(turns.load(), 1);
}

// ---- The start switch, each scenario in a child process of this test program. ----

int relay_node_threads() {
    // Linux lists each thread of the process below /proc/self/task with its name in comm. A thread
    // that ends while being read gives an empty name and is not counted.
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == "relay-node") ++count;
    }
    return count;
}

// Polls until the running node has published its id. False means that it did not bind within the
// limit.
bool wait_for_node_id() {
    const auto deadline = std::chrono::steady_clock::now() + generous;
    while (relay_node_id().empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    return !relay_node_id().empty();
}

// Runs only when started by a test below; prints what it saw as "seen: …" lines. A child program (its suite
// ends in "Child"), not registered with ctest.
TEST(RelayNodeChild, Scenario) {
    const char* scenario = std::getenv("VANTOREL_TEST_RELAY_SCENARIO");
    // Without the variable the scenario is skipped, so a plain run of the whole program does not
    // spend its start flag here.
    if (scenario == nullptr) GTEST_SKIP() << "run by the start switch tests";
    RelayNodeOptions options;
    options.bind_addresses = {{"127.0.0.1", 0}};
    options.worker_threads = 1;
    // Does nothing, so the child registers with no service.
    options.register_node = [](const std::string&) {};
    // The options must be in place before the first start_relay_node() call, which uses them.
    install_relay_node_options(options);
    auto report = [](const char* label) {
        // RelaySwitchTest compares this line word for word after cutting off "seen: ", so both
        // must be changed together.
        std::printf("seen: %s started=%d threads=%d\n", label, relay_node_started() ? 1 : 0, relay_node_threads());
        std::fflush(stdout);
    };
    const std::string which = scenario;
    if (which == "off") {
        // Leaves right after the report: no node is expected, and waiting for its id would take
        // the full limit.
        start_relay_node();
        report("off");
        // A failed check becomes exit status 1, which run() tests in the parent.
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    if (which == "off-then-on") {
        start_relay_node();
        // Reported between the two calls to show that the refused start left the flag free for the
        // one below.
        report("off");
        vantorel_core::Settings settings = vantorel_core::settings_load(vantorel_core::settings_path());
        settings.remote_access = true;
        ASSERT_TRUE(vantorel_core::settings_save(settings, vantorel_core::settings_path()));
        start_relay_node();
    } else if (which == "many-calls") {
        std::vector<std::thread> callers;
        // Three calls at once and two more afterwards: the first group tests the race for the
        // flag, the second a flag already spent.
        for (int i = 0; i < 3; ++i) callers.emplace_back(start_relay_node);
        for (auto& t : callers) t.join();
        start_relay_node();
        start_relay_node();
    } else {
        start_relay_node();
    }
    // Started or not, the node works on its own threads, so the counts are reported after it has
    // bound.
    const bool bound = wait_for_node_id();
    std::printf("seen: bound=%d\n", bound ? 1 : 0);
    report("on");
    EXPECT_NE(relay::installed_relay_event_bus(), nullptr);
    EXPECT_TRUE(take_relay_messages().empty());
    // The node's threads run until the process ends; leave without running the static destructors under them.
    std::fflush(stdout);
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

class RelaySwitchTest : public ::testing::Test {
protected:
    TempDir dir;
    // The child inherits these variables, so it works in the same temporary folders and the parent
    // can look at the key file afterwards.
    ScopedEnv data{"VANTOREL_DATA_DIR", (dir / "data").c_str()};
    ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").c_str()};
    ScopedEnv home{"HOME", (dir / "home").c_str()};
    // Points to the local machine, so the child does not contact the real service.
    ScopedEnv billing{"VANTOREL_BILLING", "http://127.0.0.1:9"};

    std::string run(const char* scenario) {
        // Set just while the child runs; the parent's own RelayNodeChild test stays skipped.
        ScopedEnv which("VANTOREL_TEST_RELAY_SCENARIO", scenario);
        // The link leads to this very test program, wherever it was built, and the filter limits
        // the child to the one scenario.
        auto self = std::filesystem::read_symlink("/proc/self/exe");
        auto result = testing_support::run_child({self.string(), "--gtest_filter=RelayNodeChild.Scenario"});
        EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
        std::string seen;
        std::istringstream lines(result.out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("seen: ", 0) == 0) seen += line.substr(6) + "\n";
        return seen;
    }

    // Must run before run(), because the child reads the saved settings when it starts the node.
    void save_remote_access(bool on) {
        vantorel_core::Settings settings;
        settings.remote_access = on;
        ASSERT_TRUE(vantorel_core::settings_save(settings, vantorel_core::settings_path()));
    }
};

TEST_F(RelaySwitchTest, EmptyRelayVariableStartsTheNodeEvenWithRemoteAccessOff) {
    save_remote_access(false);
    ScopedEnv relay("VANTOREL_RELAY", "");
    // "plain" matches none of the named scenarios, so the child makes a single start call.
    EXPECT_EQ(run("plain"), "bound=1\non started=1 threads=1\n");
    EXPECT_EQ(mode_of(dir / "data/relay_node.key"), 0600u);
}

TEST_F(RelaySwitchTest, OffLeavesTheFlagUnspentUntilRemoteAccessIsSavedOn) {
    ScopedEnv relay("VANTOREL_RELAY", nullptr);
    // The first line is the refused start, the other two the successful one after the setting was
    // saved in the same process.
    EXPECT_EQ(run("off-then-on"), "off started=0 threads=0\nbound=1\non started=1 threads=1\n");
}

TEST_F(RelaySwitchTest, SwitchedOffWithoutSettingsStartsNothing) {
    ScopedEnv relay("VANTOREL_RELAY", nullptr);
    EXPECT_EQ(run("off"), "off started=0 threads=0\n");
    // No key file means that the start was refused before any identity was created.
    EXPECT_FALSE(std::filesystem::exists(dir / "data/relay_node.key"));
}

TEST_F(RelaySwitchTest, RepeatedCallsStartOneNode) {
    save_remote_access(true);
    ScopedEnv relay("VANTOREL_RELAY", nullptr);
    // Five calls must leave a single thread named relay-node.
    EXPECT_EQ(run("many-calls"), "bound=1\non started=1 threads=1\n");
}

}  // namespace
}  // namespace vantorel
