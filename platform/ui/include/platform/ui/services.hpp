#pragma once
// Platform services the application asks of the desktop; each back end supplies them, tests use the fakes.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "platform/ui/geometry.hpp"

namespace platform::ui {

struct FolderPickerRequest {
    std::string prompt;
    std::optional<std::string> start_folder;
};

struct MenuItem {
    std::string label;
    std::string action;  // a named action, dispatched to the active window
    bool separator = false;  // a dividing line: no label, no action, never dispatched

    static MenuItem divider() { return {{}, {}, true}; }
    bool operator==(const MenuItem&) const = default;
};

struct Menu {
    std::string title;
    std::vector<MenuItem> items;
    bool operator==(const Menu&) const = default;
};

class PlatformServices {
  public:
    virtual ~PlatformServices() = default;
    virtual std::optional<Bounds> primary_display_bounds() = 0;
    // The clipboard's text, of any size; none when it holds no text. An error says why it could not be read
    // (the program holding it did not hand it over).
    virtual vantorel_core::Result<std::optional<std::string>> read_clipboard() = 0;
    // Puts `text` on the clipboard as one plain-text entry; an error says why it could not.
    virtual vantorel_core::Status write_clipboard(const std::string& text) = 0;
    // Directories only; the answer (none when cancelled) comes later on the UI thread.
    virtual void pick_folder(const FolderPickerRequest& request,
                             std::function<void(std::optional<std::string>)> answer) = 0;
    // Opens a link or file with the desktop's program for it. The opener runs in the background; when it
    // fails, `failed` (if given) hears why, later on the UI thread.
    virtual void open_url(const std::string& url, std::function<void(std::string)> failed = {}) = 0;
    // Shows the folder that holds `path` in the file manager; a failure reaches `failed` as open_url's does.
    virtual void reveal_path(const std::string& path, std::function<void(std::string)> failed = {}) = 0;
    virtual vantorel_core::Status move_to_trash(const std::string& path) = 0;
    virtual void show_notification(const std::string& title, const std::string& body) = 0;
    virtual void play_system_sound() = 0;
    virtual void activate_application() = 0;
    // The application menu model; a back end without native menus keeps it and draws nothing.
    virtual void set_menus(std::vector<Menu> menus) = 0;
};

}  // namespace platform::ui
