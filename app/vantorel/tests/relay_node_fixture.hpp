#pragma once
// What the relay node's tests share: the records written through the logger, a temporary data directory and
// home with an optional signed-in account, and a loopback fake of the account service.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "account_client/account_client.hpp"
#include "account_client/token_store.hpp"
#include "testing/http_server.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/log/log.hpp"

namespace vantorel::testing {

// Every record at warning level or above, as "target|message", while it is installed.
class LogCapture final : public vantorel_core::log::Logger {
public:
    LogCapture() {
        previous_ = vantorel_core::log::installed();
        vantorel_core::log::install(this);
    }
    ~LogCapture() override { vantorel_core::log::install(previous_); }

    bool enabled(vantorel_core::log::Level level, std::string_view) const override {
        return level <= vantorel_core::log::Level::Info;
    }
    void write(vantorel_core::log::Level level, std::string_view target, std::string_view message) override {
        std::lock_guard lock(mutex_);
        (level == vantorel_core::log::Level::Info ? infos_ : lines_)
            .push_back(std::string(target) + "|" + std::string(message));
    }
    std::vector<std::string> warnings() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<std::string> infos() const {
        std::lock_guard lock(mutex_);
        return infos_;
    }

private:
    vantorel_core::log::Logger* previous_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<std::string> infos_;
};

// A temporary data directory, data home (where "account.json" lives), configuration folder and HOME, and
// the account service at a loopback fake.
class RelayNodeEnvironment {
public:
    testing_support::TempDir dir;
    testing_support::HttpServer service;
    testing_support::ScopedEnv data{"VANTOREL_DATA_DIR", (dir / "data").c_str()};
    testing_support::ScopedEnv data_home{"XDG_DATA_HOME", (dir / "share").c_str()};
    testing_support::ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").c_str()};
    testing_support::ScopedEnv home{"HOME", (dir / "home").c_str()};
    testing_support::ScopedEnv billing{"VANTOREL_BILLING", service.url().c_str()};
    testing_support::ScopedEnv billing_fallback{"BILLING_URL", nullptr};
    testing_support::ScopedEnv relay{"VANTOREL_RELAY", nullptr};

    // A signed-in account whose access token does not expire soon.
    void sign_in(const std::string& access = "token-abc", std::optional<std::string> user = std::nullopt) {
        auto client = account_client::AccountClient::from_env();
        ASSERT_TRUE(account_client::save_account(
            client, account_client::Stored{access, "refresh", account_client::now_millis() + 3'600'000, user}));
    }
    // What the settings' sign-out does to the stored account.
    void sign_out() {
        auto client = account_client::AccountClient::from_env();
        std::filesystem::remove(client.account_path);
        account_client::clear_stored_cache(client);
    }
};

}  // namespace vantorel::testing
