#pragma once
// A desktop that records every call and answers from a script, for tests.

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/desktop.hpp"

namespace platform::desktop {

class RecordingDesktop : public Desktop {
public:
    struct Notification {
        std::string title, body;
        bool operator==(const Notification&) const = default;
    };

    vantorel_core::Status open(const std::string& target) override;
    vantorel_core::Status reveal(const std::string& path) override;
    vantorel_core::Status move_to_trash(const std::string& path) override;
    vantorel_core::Status notify(const std::string& title, const std::string& body) override;
    vantorel_core::Result<std::optional<std::string>> pick_folder(const FolderRequest& request) override;

    // Scripted folder answers, in order; none: cancelled. With no answer left the picker is cancelled.
    void answer_folder(std::optional<std::string> folder);
    // Every later call fails with this message (none: calls succeed again).
    void fail_with(std::optional<std::string> message);

    std::vector<std::string> opened() const;
    std::vector<std::string> revealed() const;
    std::vector<std::string> trashed() const;
    std::vector<Notification> notifications() const;
    std::vector<FolderRequest> folder_requests() const;

private:
    vantorel_core::Status outcome() const;

    mutable std::mutex mutex_;  // the picker is called from a worker thread
    std::vector<std::string> opened_, revealed_, trashed_;
    std::vector<Notification> notifications_;
    std::vector<FolderRequest> folder_requests_;
    std::deque<std::optional<std::string>> folder_answers_;
    std::optional<std::string> failure_;
};

}  // namespace platform::desktop
