/*
 * Runs the device-code sign-in from the first request to the saved record, reporting through a
 * slot shared with the window. The thread asks for a code, publishes it, then sleeps and polls in
 * turn until the service gives a verdict, a request fails or the window cancels. Everything
 * written to the slot is written under its mutex after a look at the cancel flag, so a cancelled
 * slot stays as the cancel left it.
 */
#include "account_client/sign_in.hpp"

#include <thread>

#include "account_client/token_store.hpp"
#include "platform/http/client.hpp"

namespace account_client {

using vantorel_core::Json;

namespace {

// An answer that is no object, lacks the key or holds another type there reads as an empty text.
std::string string_or_empty(const Json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return (it != object.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

void finish(SignInSlot& slot, std::string status, std::optional<std::string> message) {
    std::lock_guard lock(slot.mutex);
    // A cancelled sign-in leaves the slot as the cancel left it.
    if (slot.cancelled) return;
    slot.state.running = false;
    slot.state.status = std::move(status);
    // Without a message the slot keeps the one it has.
    if (message) slot.state.message = std::move(*message);
}

bool cancelled(SignInSlot& slot) {
    std::lock_guard lock(slot.mutex);
    return slot.cancelled;
}

// The inner block releases the mutex before finish locks it again; std::mutex is not recursive, so
// holding on would deadlock. Failure and cause go in first, so whoever reads "failed" finds them
// set.
void fail(SignInSlot& slot, SignInFailure failure, SignInCause cause, std::string message) {
    {
        std::lock_guard lock(slot.mutex);
        if (slot.cancelled) return;
        slot.state.failure = failure;
        slot.state.cause = cause;
    }
    finish(slot, "failed", std::move(message));
}

// A failed request of the client: its fixed failure with the transport's text, or any other error's own text.
void fail_with(SignInSlot& slot, SignInFailure failure, const vantorel_core::Error& error) {
    const std::string cause_text = error.causes.empty() ? std::string() : error.causes.front();
    // The client's failures are told apart by their message text alone. An error of save_account
    // matches neither and is passed on in its own words.
    if (error.message == kRequestFailedText) return fail(slot, failure, SignInCause::RequestFailed, cause_text);
    if (error.message == kAnswerUnreadableText) return fail(slot, failure, SignInCause::AnswerUnreadable, cause_text);
    fail(slot, failure, SignInCause::Text, error.message);
}

}  // namespace

void cancel_sign_in(SignInSlot& slot) {
    std::lock_guard lock(slot.mutex);
    // Nothing here lowers the flag again, so a slot once cancelled takes no further progress.
    slot.cancelled = true;
    slot.state = SignInState{};
}

bool is_openable_verify_url(std::string_view url) {
    std::string scheme = platform::http::url_scheme(url);
    return scheme == "https" || scheme == "http";
}

void device_code_sign_in(std::shared_ptr<SignInSlot> slot, SignInServices services) {
    // The thread shares ownership of the slot, which therefore outlives a window that closes
    // during a sleep or a request.
    if (!services.sleep) services.sleep = [](std::chrono::seconds d) { std::this_thread::sleep_for(d); };

    AccountClient client = services.make_client();
    if (client.base_url.empty()) return fail(*slot, SignInFailure::Start, SignInCause::Text, "billing disabled");
    auto started = client.post_json(client.base_url + "/auth/device/start", Json::object());
    if (!started) return fail_with(*slot, SignInFailure::Start, started.error());
    const Json& start = started.value();
    const Json* device = nullptr;
    if (start.is_object()) {
        auto it = start.find("deviceCode");
        if (it != start.end() && it->is_string()) device = &*it;
    }
    if (device == nullptr) return fail(*slot, SignInFailure::Start, SignInCause::NoDeviceCode, {});
    std::string device_code = device->get<std::string>();
    std::string user_code = string_or_empty(start, "userCode");
    // Without a code there is nothing the user could enter: waiting for an approval would wait for nothing.
    if (user_code.empty()) return fail(*slot, SignInFailure::Start, SignInCause::NoUserCode, {});
    std::string verify_url = string_or_empty(start, "verifyUrl");
    // Stays 3 when the answer gives no usable number, such as -5 or 2.5. The cap of 31536000
    // seconds, one year, keeps a huge unsigned value from turning negative in the cast.
    std::int64_t interval = 3;
    if (start.is_object()) {
        auto it = start.find("intervalSec");
        if (it != start.end() && it->is_number_unsigned()) interval = static_cast<std::int64_t>(
            std::min<std::uint64_t>(it->get<std::uint64_t>(), 86400ULL * 365));
        else if (it != start.end() && it->is_number_integer() && it->get<std::int64_t>() >= 0)
            interval = it->get<std::int64_t>();
    }
    {
        std::lock_guard lock(slot->mutex);
        // Checked under the same lock as the writes, so a cancel cannot fall between the two.
        if (slot->cancelled) return;
        slot->state.user_code = user_code;
        slot->state.verify_url = verify_url;
        slot->state.status = "pending";
    }
    // An address that is not opened still stands in the slot, and polling goes on regardless.
    if (!verify_url.empty() && is_openable_verify_url(verify_url) && services.open_browser)
        services.open_browser(verify_url);
    // A zero would poll the service without any pause.
    if (interval == 0) interval = 1;

    Json poll_body = Json::object();
    poll_body["deviceCode"] = device_code;
    while (true) {
        // Sleeping comes first, so a cancel is noticed only once the current interval is over.
        services.sleep(std::chrono::seconds(interval));
        if (cancelled(*slot)) return;
        auto polled = client.post_json(client.base_url + "/auth/device/poll", poll_body);
        // One failed poll ends the sign-in; there is no second try.
        if (!polled) return fail_with(*slot, SignInFailure::Poll, polled.error());
        std::string status = string_or_empty(polled.value(), "status");
        if (status == "denied" || status == "expired" || status == "not_found")
            return fail(*slot, SignInFailure::Approval, SignInCause::Text, status);
        // Any other status, an empty one included, means keep waiting. Past this line the answer
        // is known to be an object, since only an object can yield "approved".
        if (status != "approved") continue;
        const Json& answer = polled.value();
        auto access = answer.find("accessToken");
        if (access == answer.end() || !access->is_string())
            return fail(*slot, SignInFailure::Poll, SignInCause::NoAccessToken, {});
        // The poll may have taken a while: a cancel made meanwhile must keep the tokens from being
        // stored.
        if (cancelled(*slot)) return;
        // A missing refresh token is stored as an empty text, which save_account accepts. There is
        // no earlier record to take a user id from, hence no fallback.
        Stored record = stored_from_tokens(access->get<std::string>(), string_or_empty(answer, "refreshToken"),
                                           std::nullopt);
        auto saved = save_account(client, record);
        if (!saved) return fail_with(*slot, SignInFailure::Poll, saved.error());
        return finish(*slot, "approved", std::nullopt);
    }
}

}  // namespace account_client
