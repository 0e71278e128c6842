/*
 * Keeps the arguments of each desktop call in memory and answers from a queued folder choice or a
 * preset failure text, starting no program. One mutex guards all of this state, and each public
 * method holds it for its whole body, so a test can script and inspect while a worker thread
 * calls. A script has to be set before the call it should affect.
 */
#include "platform/desktop/recording_desktop.hpp"

namespace platform::desktop {

using vantorel_core::Error;
using vantorel_core::Result;
using vantorel_core::Status;

// Takes no lock itself: callers already hold mutex_, which the same thread must not lock twice.
Status RecordingDesktop::outcome() const {
    if (failure_) {
        return Error{*failure_};
    }
    return {};
}

Status RecordingDesktop::open(const std::string& target) {
    std::lock_guard lock(mutex_);
    // Recorded before the outcome is known, so a call scripted to fail still appears in opened().
    opened_.push_back(target);
    return outcome();
}

Status RecordingDesktop::reveal(const std::string& path) {
    std::lock_guard lock(mutex_);
    revealed_.push_back(path);
    return outcome();
}

Status RecordingDesktop::move_to_trash(const std::string& path) {
    std::lock_guard lock(mutex_);
    trashed_.push_back(path);
    return outcome();
}

Status RecordingDesktop::notify(const std::string& title, const std::string& body) {
    std::lock_guard lock(mutex_);
    notifications_.push_back({title, body});
    return outcome();
}

Result<std::optional<std::string>> RecordingDesktop::pick_folder(const FolderRequest& request) {
    std::lock_guard lock(mutex_);
    folder_requests_.push_back(request);
    // Checked before the queue, so a scripted failure uses up no folder answer.
    if (failure_) {
        return Error{*failure_};
    }
    if (folder_answers_.empty()) {
        return std::optional<std::string>();
    }
    auto answer = folder_answers_.front();
    folder_answers_.pop_front();
    return answer;
}

void RecordingDesktop::answer_folder(std::optional<std::string> folder) {
    std::lock_guard lock(mutex_);
    folder_answers_.push_back(std::move(folder));
}

void RecordingDesktop::fail_with(std::optional<std::string> message) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(message);
}

// The copy is made under the lock, so later calls cannot change what the caller holds.
std::vector<std::string> RecordingDesktop::opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
}
std::vector<std::string> RecordingDesktop::revealed() const {
    std::lock_guard lock(mutex_);
    return revealed_;
}
std::vector<std::string> RecordingDesktop::trashed() const {
    std::lock_guard lock(mutex_);
    return trashed_;
}
std::vector<RecordingDesktop::Notification> RecordingDesktop::notifications() const {
    std::lock_guard lock(mutex_);
    return notifications_;
}
std::vector<FolderRequest> RecordingDesktop::folder_requests() const {
    std::lock_guard lock(mutex_);
    return folder_requests_;
}

}  // namespace platform::desktop
