/*
 * Decides whether a phone may use the relay, from two files and one code held in memory. The peers
 * file and the account file beside it are read anew for each decision, while the live code is
 * guarded by `mutex_` and lost when the process ends. `arm` sets the code, `admit` first tries the
 * files and then the code, and a successful pairing writes both files before the phone is let in.
 */
#include "relay_node/pairing_gate.hpp"

#include <utility>
#include <vector>

#include "account_client/token_store.hpp"
#include "platform/files/private_file.hpp"
#include "vantorel_core/store/json_file.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/store/whole_file.hpp"

namespace vantorel {
namespace {

// Compares in time that depends only on the lengths, so a guesser learns nothing from how fast a wrong code
// is refused.
bool same_code(const std::string& a, const std::string& b) {
    // Starting at 1 for unequal lengths matters because the shorter text is padded with zeros
    // below: otherwise a code followed by a zero byte would match.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        difference |= static_cast<unsigned char>(x ^ y);
    }
    return difference == 0;
}

// The result of creating the folder is ignored because the write after it fails, and reports so,
// if the folder is not there.
bool write_relay_peers(const std::filesystem::path& path, const std::set<platform::p2p::NodeId>& peers) {
    vantorel_core::Json list = vantorel_core::Json::array();
    for (const auto& peer : peers) list.push_back(platform::p2p::node_id_text(peer));
    if (path.has_parent_path()) (void)platform::files::create_private_directories(path.parent_path());
    return platform::files::replace_private_file(path, vantorel_core::to_pretty_json(list)).ok();
}

}  // namespace

std::set<platform::p2p::NodeId> read_relay_peers(const std::filesystem::path& path) {
    const auto file = vantorel_core::read_file_text(path);
    if (!file.ok()) return {};
    const auto value = vantorel_core::parse_json_strict(file.contents);
    if (!value || !value->is_array()) return {};
    std::set<platform::p2p::NodeId> peers;
    for (const auto& entry : *value) {
        // One bad entry voids the whole list, so a damaged file admits nobody rather than some.
        if (!entry.is_string()) return {};
        auto id = platform::p2p::parse_node_id(entry.get_ref<const std::string&>());
        if (!id) return {};
        peers.insert(*id);
    }
    return peers;
}

std::optional<std::string> stored_account_identity() {
    const std::optional<account_client::Stored> stored =
        account_client::load_stored(account_client::AccountClient::from_env());
    if (!stored) return std::nullopt;
    // An account without a user id gives the empty text, which still counts as signed in; only a
    // missing account gives none.
    return stored->userId.value_or(std::string());
}

RelayPeerGate::RelayPeerGate(std::filesystem::path peers_path, MonotonicNow now, SignedInAccount account)
    : peers_path_(std::move(peers_path)), now_(std::move(now)), account_(std::move(account)) {
    if (!now_) now_ = [] { return std::chrono::steady_clock::now(); };
    if (!account_) account_ = stored_account_identity;
}

std::filesystem::path RelayPeerGate::owner_path() const {
    return peers_path_.parent_path() / relay_peers_account_file_name;
}

bool RelayPeerGate::owner_signed_in() const {
    const std::optional<std::string> account = account_();
    if (!account) return false;
    const auto owner = vantorel_core::read_file_text(owner_path());
    // Only a missing owner file counts as a match. One that exists but cannot be read refuses, and
    // the contents must equal the id exactly, with no trailing newline.
    if (!owner.ok()) return owner.error->failure == vantorel_core::ReadFailure::Missing;
    return owner.contents == *account;
}

std::optional<std::string> RelayPeerGate::refusal(const platform::p2p::NodeId& phone) {
    if (read_relay_peers(peers_path_).count(phone) != 0 && !owner_signed_in())
        return std::string(relay_signed_out_text);
    return std::nullopt;
}

void RelayPeerGate::arm(const std::string& code) {
    if (code.empty()) return;
    std::lock_guard lock(mutex_);
    // Replaces any earlier code and starts its wrong count at 0.
    live_ = LiveCode{code, now_(), 0};
}

// A plain question: a mismatch here does not count towards the wrong limit.
bool RelayPeerGate::code_live(const std::string& code) {
    std::lock_guard lock(mutex_);
    return live_ && now_() - live_->issued < pair_code_lifetime && same_code(code, live_->code);
}

// Read on every call, so an edit or a deletion of the file counts from the next request on.
bool RelayPeerGate::is_paired(const platform::p2p::NodeId& phone) {
    return read_relay_peers(peers_path_).count(phone) != 0 && owner_signed_in();
}

bool RelayPeerGate::admit(const platform::p2p::NodeId& phone, const std::optional<std::string>& pair_code) {
    if (is_paired(phone)) return true;
    // A code pairs only under a signed-in account (the code was issued to one).
    if (!account_()) return false;
    if (!pair_code || pair_code->empty()) return false;
    // Held through the file writes, so of two phones sending the same code at once the second
    // finds it already spent.
    std::lock_guard lock(mutex_);
    return pair_with_code(phone, *pair_code);
}

bool RelayPeerGate::pair_with_code(const platform::p2p::NodeId& phone, const std::string& code) {
    if (!live_) return false;
    // At exactly 10 minutes the code is expired, the same boundary as in `code_live`.
    if (now_() - live_->issued >= pair_code_lifetime) {
        live_.reset();
        return false;
    }
    if (!same_code(code, live_->code)) {
        // Four wrong codes leave the code live; the fifth brings the count to 5 and revokes it.
        if (++live_->wrong >= pair_code_wrong_limit) live_.reset();
        return false;
    }
    // Spent before anything is stored, so a failed write or a sign-out at this moment still costs
    // the code.
    live_.reset();
    const std::optional<std::string> account = account_();
    if (!account) return false;
    // Phones paired under another account are not carried over to this one.
    auto peers = owner_signed_in() ? read_relay_peers(peers_path_) : std::set<platform::p2p::NodeId>{};
    // With A and B listed under one account and C pairing under another, the new list is just C.
    peers.insert(phone);
    if (peers_path_.has_parent_path()) (void)platform::files::create_private_directories(peers_path_.parent_path());
    if (!platform::files::replace_private_file(owner_path(), *account).ok()) return false;
    return write_relay_peers(peers_path_, peers);
}

std::filesystem::path relay_data_dir() {
    const auto parent = vantorel_core::sessions_dir().parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

RelayPeerGate& relay_pairing_gate() {
    // Never destroyed: connection tasks may still ask it while the process exits.
    static RelayPeerGate* gate = new RelayPeerGate(relay_data_dir() / relay_peers_file_name);
    return *gate;
}

}  // namespace vantorel
