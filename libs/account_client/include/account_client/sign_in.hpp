#pragma once
// The device-code sign-in: asks the account service for a code, opens its confirmation page in the
// browser and polls until the user has approved it there, then stores the tokens.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "account_client/account_client.hpp"

namespace account_client {

// The step at which a sign-in failed.
enum class SignInFailure : std::uint8_t {
    None,
    Start,     // asking for the device code
    Poll,      // polling for the approval or storing the tokens
    Approval,  // the service answered "denied", "expired" or "not_found"
};

// What a failure's `message` holds: the cause's own text, or a fixed failure of the client with the transport's
// text (possibly empty) as its message.
enum class SignInCause : std::uint8_t { Text, RequestFailed, AnswerUnreadable, NoDeviceCode, NoAccessToken, NoUserCode };

// One window's sign-in progress.
struct SignInState {
    std::string status;  // "", "starting", "pending", "approved", "failed"
    std::string user_code;
    std::string verify_url;
    std::string message;  // a failure's cause text; the window puts it into its own language's failure line
    bool running = false;
    SignInFailure failure = SignInFailure::None;
    SignInCause cause = SignInCause::Text;
};

// The slot the window and the sign-in thread share.
struct SignInSlot {
    std::mutex mutex;
    SignInState state;
    // Set by the window's cancel: the thread stops polling at its next look and writes nothing more.
    bool cancelled = false;
};

// The window's cancel of a running sign-in: the slot reads as no sign-in at once.
void cancel_sign_in(SignInSlot& slot);

struct SignInServices {
    std::function<AccountClient()> make_client = [] { return AccountClient::from_env(); };
    std::function<void(std::chrono::seconds)> sleep;  // default: the real sleep
    std::function<void(std::string_view url)> open_browser;  // default: opens nothing
};

// Only http and https addresses are handed to the browser.
bool is_openable_verify_url(std::string_view url);

// The thread body; started with `running` set and `status` "starting", it clears `running` when it ends.
void device_code_sign_in(std::shared_ptr<SignInSlot> slot, SignInServices services = {});

}  // namespace account_client
