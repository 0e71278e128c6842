// Which phones the node serves: the paired list in "relay_peers.json" and the live pairing code, on a clock
// the tests move.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <latch>
#include <thread>

#include "relay_node/pairing_gate.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel {
namespace {

using namespace std::chrono_literals;
using platform::p2p::NodeId;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Fills the whole id with one byte, so different numbers give different phones. The value 0xab
// used below has letters as its hexadecimal digits, which lets the capitals case differ from the
// plain one.
NodeId phone_id(std::uint8_t n) {
    NodeId id{};
    id.fill(n);
    return id;
}

// The member order matters: the path comes from the temporary folder, and the gate is built last
// from the path and from functions that read the clock and the account. Those functions return the
// current values, so a test changes either member and the gate sees it at its next call.
class PairingGateTest : public ::testing::Test {
protected:
    TempDir dir;
    std::chrono::steady_clock::time_point now{std::chrono::hours(1000)};
    std::filesystem::path peers = dir / "data/relay_peers.json";
    // Signed in throughout (the account's own part is tested below).
    std::optional<std::string> account = std::string("user-1");
    RelayPeerGate gate{peers, [this] { return now; }, [this] { return account; }};
};

TEST_F(PairingGateTest, PeersFileForms) {
    const NodeId a = phone_id(0xab);
    const std::string hex = platform::p2p::node_id_text(a);
    std::string upper = hex;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        const char* name;
        std::optional<std::string> content;  // none: no file
        bool paired;
    };
    // One bad entry voids the whole list: the valid id next to "zz" or next to 7 is not served
    // either. The short id lacks its first two digits, which is one byte. The lists here are
    // written by hand with no account recorded beside them, and the signed-in account is still
    // served.
    const Case cases[] = {
        {"no file", std::nullopt, false},
        {"listed", "[\"" + hex + "\"]", true},
        {"listed in capitals", "[\"" + upper + "\"]", true},
        {"listed among others", "[\"" + platform::p2p::node_id_text(phone_id(1)) + "\",\"" + hex + "\"]", true},
        {"empty list", "[]", false},
        {"not JSON", "[\"" + hex + "\"", false},
        {"an object", "{\"peers\":[\"" + hex + "\"]}", false},
        {"an entry that is not hexadecimal", "[\"" + hex + "\",\"zz\"]", false},
        {"a number entry", "[\"" + hex + "\",7]", false},
        {"a short id", "[\"" + hex.substr(2) + "\"]", false},
    };
    for (const auto& c : cases) {
        // One gate goes through all the rows, so its answers have to follow the file as it is now
        // and not an earlier reading. Removing the file first gives the row without content its
        // missing file.
        std::filesystem::remove(peers);
        if (c.content) write_file(peers, *c.content);
        EXPECT_EQ(gate.admit(a, std::nullopt), c.paired) << c.name;
    }
}

TEST_F(PairingGateTest, LiveCodePairsOnePhoneAndStoresIt) {
    gate.arm("K7Q2");
    EXPECT_FALSE(gate.admit(phone_id(1), std::nullopt));
    EXPECT_TRUE(gate.admit(phone_id(1), "K7Q2"));
    EXPECT_TRUE(gate.admit(phone_id(1), std::nullopt));  // from now on without a code
    EXPECT_TRUE(gate.admit(phone_id(1), "anything"));    // a paired phone's code is ignored
    EXPECT_FALSE(gate.admit(phone_id(2), "K7Q2"));       // spent
    EXPECT_EQ(read_relay_peers(peers), std::set<NodeId>{phone_id(1)});
    struct stat info {};
    ASSERT_EQ(::stat(peers.c_str(), &info), 0);
    // The mask drops the file type bits. What is left must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(read_file(peers).find(platform::p2p::node_id_text(phone_id(1))), std::string::npos);

    // A second code adds its phone to the list and keeps the one paired before.
    gate.arm("NEXT");
    EXPECT_TRUE(gate.admit(phone_id(2), "NEXT"));
    EXPECT_EQ(read_relay_peers(peers), (std::set<NodeId>{phone_id(1), phone_id(2)}));
}

TEST_F(PairingGateTest, CodeLivesTenMinutes) {
    gate.arm("K7Q2");
    // One millisecond short of the limit the code still works, even after a wrong try.
    now += 10min - 1ms;
    EXPECT_FALSE(gate.admit(phone_id(1), "wrong"));
    EXPECT_TRUE(gate.admit(phone_id(1), "K7Q2"));
    gate.arm("LATE");
    // The second code was armed at the moved time, so its ten minutes start there. At exactly ten
    // minutes it is already expired.
    now += 10min;
    EXPECT_FALSE(gate.admit(phone_id(2), "LATE"));
}

TEST_F(PairingGateTest, NextCodeReplacesTheLiveOneAndAnEmptyCodeArmsNothing) {
    gate.arm("FIRST");
    gate.arm("SECOND");
    // An empty code neither replaces nor cancels the live one, so "SECOND" still pairs below. The
    // two refused tries before it stay under the limit of five.
    gate.arm("");
    EXPECT_FALSE(gate.admit(phone_id(1), "FIRST"));
    EXPECT_FALSE(gate.admit(phone_id(1), ""));
    EXPECT_TRUE(gate.admit(phone_id(1), "SECOND"));
    // With no code live, an empty code from a phone must not match the empty one given here.
    gate.arm("");
    EXPECT_FALSE(gate.admit(phone_id(2), ""));
}

TEST_F(PairingGateTest, FiveWrongCodesRevokeIt) {
    gate.arm("K7Q2");
    EXPECT_FALSE(gate.admit(phone_id(9), std::nullopt));  // no code: not a wrong one
    // The guesses come from different phones, so wrong tries count against the code and not
    // against one phone.
    for (std::uint8_t i = 0; i < 4; ++i) EXPECT_FALSE(gate.admit(phone_id(10 + i), "guess"));
    EXPECT_TRUE(gate.admit(phone_id(1), "K7Q2"));  // four wrong: still live

    // A new code starts with a fresh count; the four wrong tries on the code before it do not
    // carry over.
    gate.arm("ABCD");
    for (std::uint8_t i = 0; i < 5; ++i) EXPECT_FALSE(gate.admit(phone_id(20 + i), "ABCE"));
    EXPECT_FALSE(gate.admit(phone_id(2), "ABCD"));  // the sixth try, right but too late
    // Revoking a code leaves the phones that are already listed alone.
    EXPECT_EQ(read_relay_peers(peers), std::set<NodeId>{phone_id(1)});
}

// The file decides who is paired. A copy kept in memory would go on serving the phone after the
// file is gone.
TEST_F(PairingGateTest, DeletingTheFileForgetsEveryPhone) {
    gate.arm("K7Q2");
    ASSERT_TRUE(gate.admit(phone_id(1), "K7Q2"));
    std::filesystem::remove(peers);
    EXPECT_FALSE(gate.admit(phone_id(1), std::nullopt));
}

TEST_F(PairingGateTest, TwoPhonesRacingForOneCodeExactlyOnePairs) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Without this, a phone listed in an earlier round would be admitted without needing the
        // code, and both could count as paired.
        std::filesystem::remove(peers);
        gate.arm("RACE" + std::to_string(round));
        std::latch go(2);
        std::atomic<int> paired{0};
        std::vector<std::thread> phones;
        for (std::uint8_t p = 1; p <= 2; ++p)
            phones.emplace_back([&, p] {
                // Both threads wait here until the other has arrived, so their calls start as
                // close together as possible.
                go.arrive_and_wait();
                if (gate.admit(phone_id(p), "RACE" + std::to_string(round))) ++paired;
            });
        for (auto& t : phones) t.join();
        EXPECT_EQ(paired.load(), 1);
        EXPECT_EQ(read_relay_peers(peers).size(), 1u);
    }
}

// The listed phones belong to the account they were paired under: refused with "signed out" while no
// account or another one is signed in, served again once it signs in; no code pairs without an account.
TEST_F(PairingGateTest, ListedPhonesAreServedOnlyUnderTheAccountTheyPairedWith) {
    const NodeId a = phone_id(0xab);
    gate.arm("K7Q2");
    ASSERT_TRUE(gate.admit(a, std::string("K7Q2")));
    // The account is kept in a file of its own beside the list, written when the phone pairs.
    EXPECT_EQ(read_file(dir / "data/relay_peers_account"), "user-1");
    struct Case {
        const char* name;
        std::optional<std::string> account;
        bool served;
    };
    // The last row shows that signing out or changing the account does not drop the list; it is
    // held back until its account returns.
    const Case cases[] = {
        {"the same account", std::string("user-1"), true},
        {"signed out", std::nullopt, false},
        {"another account", std::string("user-2"), false},
        {"the same account again", std::string("user-1"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        account = c.account;
        EXPECT_EQ(gate.is_paired(a), c.served);
        EXPECT_EQ(gate.admit(a, std::nullopt), c.served);
        EXPECT_EQ(gate.refusal(a), c.served ? std::nullopt : std::optional<std::string>("signed out"));
    }
    // No refusal text does not mean that a phone is served: a phone that is not listed gets none
    // either.
    EXPECT_EQ(gate.refusal(phone_id(1)), std::nullopt) << "a phone never paired is refused as unpaired";

    // Even the right code pairs nobody while no account is signed in.
    account.reset();
    gate.arm("S1GN");
    EXPECT_FALSE(gate.admit(phone_id(2), std::string("S1GN")));
    // Pairing under another account starts that account's own list.
    account = std::string("user-2");
    gate.arm("OTHR");
    ASSERT_TRUE(gate.admit(phone_id(3), std::string("OTHR")));
    EXPECT_TRUE(gate.is_paired(phone_id(3)));
    EXPECT_FALSE(gate.is_paired(a));
    // Pairing under "user-2" replaced the first list, so the return of "user-1" does not bring its
    // phone back, and the new phone is not served to it.
    account = std::string("user-1");
    EXPECT_FALSE(gate.is_paired(phone_id(3)));
    EXPECT_FALSE(gate.is_paired(a)) << "the list now belongs to the other account";
}

// A code is live until a phone uses it, five wrong codes revoke it, or it expires.
TEST_F(PairingGateTest, ACodeIsLiveUntilUsedRevokedOrExpired) {
    gate.arm("K7Q2");
    EXPECT_TRUE(gate.code_live("K7Q2"));
    EXPECT_FALSE(gate.code_live("K7Q3"));
    ASSERT_TRUE(gate.admit(phone_id(1), std::string("K7Q2")));
    EXPECT_FALSE(gate.code_live("K7Q2"));

    gate.arm("SIX6");
    // Here all five wrong codes come from one phone, which revokes the code just as guesses from
    // five phones do.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(gate.admit(phone_id(2), "BAD" + std::to_string(i)));
    EXPECT_FALSE(gate.code_live("SIX6"));

    gate.arm("EXP1");
    // Moving the clock by exactly the lifetime is enough, since the end itself no longer counts as
    // live.
    now += pair_code_lifetime;
    EXPECT_FALSE(gate.code_live("EXP1"));
}

}  // namespace
}  // namespace vantorel
