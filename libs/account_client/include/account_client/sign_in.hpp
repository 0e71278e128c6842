#pragma once
// The device-code sign-in: asks the account service for a code, opens its confirmation page in the
// browser and polls until the user has approved it there, then stores the tokens.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "account_client/account_client.hpp"

namespace account_client {

// One window's sign-in progress.
struct SignInState {
    std::string status;  // "", "starting", "pending", "approved", "failed"
    std::string user_code;
    std::string verify_url;
    std::string message;
    bool running = false;
};

// The slot the window and the sign-in thread share.
struct SignInSlot {
    std::mutex mutex;
    SignInState state;
};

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
