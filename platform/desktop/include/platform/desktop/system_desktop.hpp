#pragma once
// The desktop services through xdg-open, gio trash, notify-send and zenity, found on PATH.

#include <chrono>
#include <optional>
#include <string>

#include "platform/desktop/desktop.hpp"

namespace platform::desktop {

struct SystemDesktopOptions {
    // Where the programs are looked up; none: the PATH of this process.
    std::optional<std::string> search_path;
    // How long a program that is expected to finish at once (gio trash, notify-send) may take.
    std::chrono::milliseconds quick_program_limit{10'000};
    // xdg-open may stay running as long as the application it started; a failure shows within this time.
    // Without a desktop session it tries its fallbacks one by one and gives up only after a few seconds, so
    // the wait (on a background thread) is long enough to hear that.
    std::chrono::milliseconds opener_grace{10'000};
};

class SystemDesktop : public Desktop {
public:
    explicit SystemDesktop(SystemDesktopOptions options = {});

    vantorel_core::Status open(const std::string& target) override;
    vantorel_core::Status reveal(const std::string& path) override;
    vantorel_core::Status move_to_trash(const std::string& path) override;
    vantorel_core::Status notify(const std::string& title, const std::string& body) override;
    vantorel_core::Result<std::optional<std::string>> pick_folder(const FolderRequest& request) override;

private:
    SystemDesktopOptions options_;
};

// True for "scheme:rest" where the scheme is a letter followed by letters, digits, "+", "-" or ".".
bool looks_like_url(const std::string& target);

}  // namespace platform::desktop
