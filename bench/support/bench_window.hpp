#pragma once
// What a benchmark's headless window stands on: a throw-away folder for the window's data, configuration and
// home, and window services that leave the process for nothing, so no run measures the network or writes
// into the user's own files.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "account_client/account_client.hpp"
#include "shell/window_services.hpp"

namespace bench_support {

// A fresh folder under /tmp with "data", "config", "xdg", "home" and "project" in it; VANTOREL_DATA_DIR,
// XDG_CONFIG_HOME, XDG_DATA_HOME and HOME point at the first four and the relay at a closed local port.
// Removed with everything in it when the value goes, so it is declared before the window that uses it.
class BenchFolder {
  public:
    BenchFolder() {
        char pattern[] = "/tmp/vantorel-bench-XXXXXX";
        path_ = ::mkdtemp(pattern);
        for (const char* sub : {"data", "config", "xdg", "home", "project"})
            std::filesystem::create_directories(path_ / sub);
        ::setenv("VANTOREL_DATA_DIR", (path_ / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (path_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (path_ / "xdg").c_str(), 1);
        ::setenv("HOME", (path_ / "home").c_str(), 1);
        ::setenv("VANTOREL_RELAY", "http://127.0.0.1:9/v1", 1);
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& sub) const { return path_ / sub; }

  private:
    std::filesystem::path path_;
};

// The default window services without what would leave the process: no account service, no health
// sampler, no update or version check, no usage analytics.
inline vantorel::shell::WindowServices offline_window_services() {
    vantorel::shell::WindowServices services = vantorel::shell::default_window_services();
    services.make_account_client = [] { return account_client::AccountClient(); };
    services.spawn_health_sampler = [](std::string) { return std::make_shared<vantorel::shell::HealthSlot>(); };
    services.check_updates_daily = [](auto) {};
    services.check_cli_versions = [](auto) {};
    services.set_usage_analytics = [](bool) {};
    return services;
}

}  // namespace bench_support
