#include "account_client/token_store.hpp"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/files/private_file.hpp"
#include "vantorel_core/store/whole_file.hpp"

namespace account_client {

using vantorel_core::Error;
using vantorel_core::Json;

namespace {

constexpr std::string_view kSaveErrorKeys[] = {"account.save.bad_token", "account.save.folder_failed",
                                               "account.save.temp_failed", "account.save.rename_failed"};

Error save_error(std::string_view key) {
    return Error{std::string(vantorel_core::i18n_lookup(vantorel_core::Language::Korean, key))};
}

// The one refresh of the process in flight, and its outcome for every caller that waits for it. Only one
// runs at a time; a caller whose account file is another one's waits for the running refresh to end
// before it starts its own.
struct RefreshFlight {
    struct Refresh {
        std::filesystem::path account_path;
        bool ended = false;
        AccessToken outcome;
    };
    std::mutex mutex;
    std::condition_variable ended;
    std::shared_ptr<Refresh> running;  // none while no refresh runs
};

RefreshFlight& refresh_flight() {
    static RefreshFlight flight;
    return flight;
}

// Far above any token a service issues (a signed token is one to two KiB); the bound keeps a service's
// answer from making every later request carry megabytes.
constexpr std::size_t kMaxTokenBytes = 16 * 1024;

// Tokens travel in a header as "Bearer <token>", and a header carries printable ASCII only: a line break
// would be refused there, a NUL would cut the token short, and a space would make it two words. A token
// holding any of these, a control character, a byte outside ASCII, or more than kMaxTokenBytes would be
// stuck, so it is never stored. An empty refresh token is kept as it is: the service issued none.
bool fits_a_header(const std::string& token) {
    return token.size() <= kMaxTokenBytes && std::all_of(token.begin(), token.end(), [](char c) {
               const auto byte = static_cast<unsigned char>(c);
               return byte > 0x20 && byte < 0x7f;
           });
}

// The one rule for a record on file, read and written alike: a record that could not be saved again is not
// taken on load either, so the record the client holds can always be written back.
bool storable(const Stored& record) {
    return !record.access.empty() && fits_a_header(record.access) && fits_a_header(record.refresh);
}

std::optional<Stored> parse_record(std::string_view text) {
    auto value = vantorel_core::parse_json_strict(text);  // also rejects text that is not UTF-8
    if (!value || !value->is_object()) return std::nullopt;
    auto access = value->find("access");
    auto refresh = value->find("refresh");
    auto expires = value->find("expiresAt");
    if (access == value->end() || !access->is_string() || refresh == value->end() || !refresh->is_string() ||
        expires == value->end())
        return std::nullopt;
    Stored record;
    try {
        record.expiresAt = vantorel_core::decode_i64(*expires);
    } catch (const vantorel_core::DecodeError&) {
        return std::nullopt;
    }
    record.access = access->get<std::string>();
    record.refresh = refresh->get<std::string>();
    auto user = value->find("userId");
    if (user != value->end() && !user->is_null()) {
        if (!user->is_string()) return std::nullopt;
        record.userId = user->get<std::string>();
    }
    if (!storable(record)) return std::nullopt;
    return record;
}

// Caches the record as the file `file` holds it; a file that is gone by now caches nothing.
void remember(const AccountClient& client, const Stored& record,
              const std::optional<vantorel_core::LockFileIdentity>& file) {
    std::lock_guard lock(client.stored_cache->mutex);
    if (file)
        client.stored_cache->entry.emplace(StoredCache::Entry{record, client.monotonic_now(), *file});
    else
        client.stored_cache->entry.reset();
}

// Reads the file itself, bypassing the cache, and caches what it read.
std::optional<Stored> read_file(const AccountClient& client) {
    // Taken before the read: a change after it moves the identity, so the cache is never newer than the file.
    const auto identity = vantorel_core::file_identity(client.account_path);
    // Through the whole-file reader: a stream would throw out of its buffer when the path is a folder.
    const vantorel_core::WholeFile file = vantorel_core::read_file_bytes(client.account_path);
    if (!file.ok()) return std::nullopt;
    auto record = parse_record(file.contents);
    if (record) remember(client, *record, identity);
    return record;
}

// Saves of one process are serialised, so that the outcome each reports is the one its rename had.
std::mutex& save_lock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

// The cached record serves while it is younger than the cache lifetime and the file is still the one it was
// read from: a sign-out or sign-in in another window shows at the next read.
std::optional<Stored> load_stored(const AccountClient& client) {
    const auto identity = vantorel_core::file_identity(client.account_path);
    {
        std::lock_guard lock(client.stored_cache->mutex);
        auto& entry = client.stored_cache->entry;
        if (entry && identity == entry->file && client.monotonic_now() - entry->read_at < kCacheLifetime)
            return entry->record;
    }
    return read_file(client);
}

std::string shown_save_error(std::string_view text, vantorel_core::Language language) {
    return vantorel_core::i18n_refill(text, vantorel_core::Language::Korean, language, kSaveErrorKeys)
        .value_or(std::string(text));
}

vantorel_core::Status save_account(const AccountClient& client, const Stored& record) {
    if (!storable(record)) return save_error("account.save.bad_token");
    std::filesystem::path parent = client.account_path.parent_path();
    if (!parent.empty() && !platform::files::create_private_directories(parent))
        return save_error("account.save.folder_failed");
    Json value = Json::object();
    value["access"] = record.access;
    value["refresh"] = record.refresh;
    value["expiresAt"] = record.expiresAt;
    if (record.userId) value["userId"] = *record.userId;
    // A temporary file of its own for every save (process id and a per-save counter): two saves never write
    // into one another's file, and across processes the last rename wins.
    const std::filesystem::path temporary = vantorel_core::counter_temp_path(client.account_path, std::nullopt);
    std::lock_guard lock(save_lock());
    if (!platform::files::write_private_file(temporary, vantorel_core::to_compact_json(value))) {
        ::unlink(temporary.c_str());
        return save_error("account.save.temp_failed");
    }
    // The written file's identity, taken before the rename: a rename that moved it (or another process's
    // save in between) only makes the next load read the file again.
    const auto written = vantorel_core::file_identity(temporary);
    std::error_code error;
    std::filesystem::rename(temporary, client.account_path, error);
    if (error) {
        ::unlink(temporary.c_str());
        return save_error("account.save.rename_failed");
    }
    remember(client, record, written);
    return {};
}

void clear_stored_cache(const AccountClient& client) {
    std::lock_guard lock(client.stored_cache->mutex);
    client.stored_cache->entry.reset();
}

namespace {

// The refresh itself: one POST to the account service with the record's refresh token, and the new record
// saved. Runs on the refresh's own thread.
AccessToken refresh_now(const AccountClient& client, const Stored& record, std::int64_t now_ms) {
    const auto failed = [](std::string reason) { return AccessToken{TokenOutcome::ServiceFailed, {}, std::move(reason)}; };
    Json body = Json::object();
    body["refreshToken"] = record.refresh;
    auto answer = client.post_json_answer(client.base_url + "/auth/refresh", body);
    // The reasons are the user's to read beside the window's own text: the transport's words, the status,
    // or what the answer lacked.
    if (!answer.value) {
        const vantorel_core::Error& error = answer.value.error();
        std::string reason = error.causes.empty() ? std::string("the answer is not JSON") : error.causes.front();
        // A service that timed the request out (408) or is too busy for it (429) did not answer it.
        const bool did_not_answer = answer.status == 408 || answer.status == 429;
        if (answer.status >= 400 && answer.status < 500 && !did_not_answer)
            return {TokenOutcome::Refused, {}, std::move(reason)};
        return failed(std::move(reason));
    }
    if (!answer.value->is_object()) return failed("the answer is not a JSON object");
    auto access = answer.value->find("accessToken");
    if (access == answer.value->end() || !access->is_string()) return failed("the answer has no accessToken");
    auto refresh = answer.value->find("refreshToken");
    std::string refresh_token = (refresh != answer.value->end() && refresh->is_string())
                                    ? refresh->get<std::string>()
                                    : record.refresh;
    Stored renewed = stored_from_tokens(access->get<std::string>(), std::move(refresh_token), record.userId);
    // Stored, such a token would be sent as valid and refused by every service that checks it.
    if (renewed.expiresAt <= now_ms) return failed("refresh: the new token has expired already");
    if (auto saved = save_account(client, renewed); !saved)
        return failed(shown_save_error(saved.error().message, vantorel_core::Language::English));
    return {TokenOutcome::Token, std::move(renewed.access), {}};
}

}  // namespace

AccessToken access_token(const AccountClient& client, std::int64_t now_ms, const vantorel_core::WaitBounds& bounds) {
    auto record = load_stored(client);
    if (!record) return {};
    if (record->expiresAt > now_ms + kRefreshMarginMs || client.base_url.empty())
        return {TokenOutcome::Token, record->access, {}};

    RefreshFlight& flight = refresh_flight();
    std::unique_lock lock(flight.mutex);
    const auto wait_until = [&](auto&& done) {
        return vantorel_core::wait_in_slices(bounds, [&](std::chrono::milliseconds slice) {
            return flight.ended.wait_for(lock, slice, done);
        });
    };
    const AccessToken stopped{TokenOutcome::Stopped, {}, "the wait for the token was given up"};
    std::shared_ptr<RefreshFlight::Refresh> awaited;
    for (;;) {
        if (flight.running && flight.running->account_path == client.account_path) {
            awaited = flight.running;  // the refresh on its way answers this ask too
            break;
        }
        if (flight.running) {
            if (wait_until([&] { return !flight.running; }) != vantorel_core::WaitEnd::Ready) return stopped;
            continue;
        }
        // A refresh that ended while this caller waited may have renewed the token: look at the file again.
        record = read_file(client);
        if (!record) return {};
        if (record->expiresAt > now_ms + kRefreshMarginMs) return {TokenOutcome::Token, record->access, {}};
        awaited = std::make_shared<RefreshFlight::Refresh>();
        awaited->account_path = client.account_path;
        flight.running = awaited;
        // On a thread of its own, so that a caller's stop ends only that caller's wait: the others still
        // take the refresh's outcome, and no second refresh goes out with the same refresh token.
        std::thread([client, record = *record, now_ms, awaited, &flight] {
            AccessToken outcome = refresh_now(client, record, now_ms);
            std::lock_guard done(flight.mutex);
            awaited->outcome = std::move(outcome);
            awaited->ended = true;
            flight.running.reset();
            flight.ended.notify_all();
        }).detach();
        break;
    }
    if (wait_until([&] { return awaited->ended; }) != vantorel_core::WaitEnd::Ready) return stopped;
    return awaited->outcome;
}

std::optional<std::string> valid_access_token(const AccountClient& client, std::int64_t now_ms,
                                              const vantorel_core::WaitBounds& bounds) {
    AccessToken answer = access_token(client, now_ms, bounds);
    if (answer.outcome != TokenOutcome::Token) return std::nullopt;
    return std::move(answer.token);
}

HeldToken held_access_token(const AccountClient& client, std::int64_t now_ms) {
    auto record = load_stored(client);
    if (!record) return {};
    if (record->expiresAt > now_ms + kRefreshMarginMs || client.base_url.empty())
        return {HeldState::Valid, record->access};
    return {HeldState::Due, {}};
}

AccountSummary load_account(const AccountClient& client) {
    AccountSummary summary;
    auto record = load_stored(client);
    if (!record) return summary;
    summary.has_account = true;
    summary.email = decode_claims(record->access).email;
    return summary;
}

}  // namespace account_client
