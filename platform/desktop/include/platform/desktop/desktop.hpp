#pragma once
// What the application asks of the desktop: open a file or URL, show a file in its folder, move a file to the
// trash, show a notification, let the person pick a folder. SystemDesktop runs the freedesktop programs;
// RecordingDesktop (recording_desktop.hpp) records the calls for tests.

#include <optional>
#include <string>

#include "base/result.hpp"

namespace platform::desktop {

struct FolderRequest {
    std::string prompt;
    std::optional<std::string> start_folder;
};

class Desktop {
public:
    virtual ~Desktop() = default;
    // A URL ("https://…", "mailto:…") or a file path; relative paths are taken from the working directory.
    virtual vantorel_core::Status open(const std::string& target) = 0;
    // Opens the folder holding `path` in the file manager.
    virtual vantorel_core::Status reveal(const std::string& path) = 0;
    virtual vantorel_core::Status move_to_trash(const std::string& path) = 0;
    virtual vantorel_core::Status notify(const std::string& title, const std::string& body) = 0;
    // Blocks until the person answers: the chosen folder, none when cancelled. Call it off the UI thread.
    virtual vantorel_core::Result<std::optional<std::string>> pick_folder(const FolderRequest& request) = 0;
};

}  // namespace platform::desktop
