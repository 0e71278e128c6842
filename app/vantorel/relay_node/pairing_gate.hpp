#pragma once
// Which phones the relay node serves. A phone is paired when its node id (the key it proved in the handshake)
// is listed in "relay_peers.json" in the data directory. An unpaired phone becomes paired by presenting the
// pairing code the user was shown: a code is live for 10 minutes, pairs one phone, is replaced by the next
// code issued, and is revoked after 5 wrong codes from any phones. Deleting the file forgets every phone.
// The phones are served only while the account they were paired under is signed in: "relay_peers_account"
// beside the list names it (the stored account's user id). After a sign-out, or while another account is
// signed in, every listed phone is refused with "signed out" until that account signs in again.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "relay/pairing_gate.hpp"

namespace vantorel {

inline constexpr std::chrono::minutes pair_code_lifetime{10};
inline constexpr std::size_t pair_code_wrong_limit = 5;
inline constexpr const char* relay_peers_file_name = "relay_peers.json";
inline constexpr const char* relay_peers_account_file_name = "relay_peers_account";
inline constexpr std::string_view relay_signed_out_text = "signed out";

using MonotonicNow = std::function<std::chrono::steady_clock::time_point()>;
// The signed-in account's identity (its user id; empty when the record names none), none when signed out.
using SignedInAccount = std::function<std::optional<std::string>()>;

// The stored account of `AccountClient::from_env()`.
std::optional<std::string> stored_account_identity();

class RelayPeerGate final : public relay::RelayPairingGate {
public:
    explicit RelayPeerGate(std::filesystem::path peers_path, MonotonicNow now = {}, SignedInAccount account = {});

    // Makes `code` the live code from now on; an empty code arms nothing.
    void arm(const std::string& code);
    // Whether `code` is the live code and can still pair a phone (not used, revoked or expired).
    bool code_live(const std::string& code);

    // A listed phone is admitted whatever code it sends; an unlisted one only with the live code, which is
    // then spent and the phone stored before it is served.
    bool admit(const platform::p2p::NodeId& phone, const std::optional<std::string>& pair_code) override;
    // Whether the phone is listed in the file, read anew, and its account is the signed-in one.
    bool is_paired(const platform::p2p::NodeId& phone) override;
    // "signed out" for a listed phone whose account is not signed in.
    std::optional<std::string> refusal(const platform::p2p::NodeId& phone) override;

    const std::filesystem::path& peers_path() const { return peers_path_; }

private:
    struct LiveCode {
        std::string code;
        std::chrono::steady_clock::time_point issued;
        std::size_t wrong = 0;
    };

    bool pair_with_code(const platform::p2p::NodeId& phone, const std::string& code);
    // The listed phones may be served: an account is signed in and it is the one they were paired under
    // (a list without an owner, kept from before owners were recorded, belongs to whoever is signed in).
    bool owner_signed_in() const;
    std::filesystem::path owner_path() const;

    std::filesystem::path peers_path_;
    MonotonicNow now_;
    SignedInAccount account_;
    std::mutex mutex_;
    std::optional<LiveCode> live_;
};

// The paired phones listed in the file; none when it is missing, malformed or holds an entry that is not a
// node id in hexadecimal.
std::set<platform::p2p::NodeId> read_relay_peers(const std::filesystem::path& path);

// The data directory the relay node keeps its files in: the parent of the sessions folder, or ".".
std::filesystem::path relay_data_dir();

// The process's gate over "relay_peers.json" in the data directory, made on first use.
RelayPeerGate& relay_pairing_gate();

}  // namespace vantorel
