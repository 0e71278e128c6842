#pragma once
// An X server of a test's own (Xvfb on a free display) and xdotool to drive it, the way a person at that
// screen would.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/backend.hpp"

namespace testing_support {

class XServer {
  public:
    // None, with the reason in `why`, when Xvfb or xdotool is not installed or the server does not come up
    // in time. Both are installed by scripts/bootstrap: a test that gets none fails with that reason.
    static std::unique_ptr<XServer> start(std::string& why, const std::string& screen = "1280x800x24");
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", for DISPLAY.
    const std::string& display() const { return display_; }

  private:
    struct Process;
    XServer(std::unique_ptr<Process> process, std::string display);
    std::unique_ptr<Process> process_;
    std::string display_;
};

struct XdotoolRun {
    bool ok = false;        // ran and exited with 0
    std::string output;     // its standard output
    std::string errors;     // its standard error, or why it did not run
};

// Runs xdotool with `args` against the display in DISPLAY (the caller's environment), for at most 10 s.
XdotoolRun run_xdotool(const std::vector<std::string>& args);

// A window dump of xwd (a 24-bit visual stored as 32-bit pixels, low byte first) as an opaque ARGB8888
// pixmap; none for any other form.
std::optional<platform::ui::Pixmap> pixmap_of_window_dump(const std::string& dump);

// What the X window `window` (its id, as xdotool prints it) shows now on the display in DISPLAY, read with
// xwd; none where xwd is missing or the dump has another form.
std::optional<platform::ui::Pixmap> window_picture(const std::string& window);

// SDL loads the X11, GL and D-Bus libraries at run time, and some of them allocate state that lives until
// the process ends and are unloaded again before the sanitizers' leak check runs, so their allocations carry
// no library name a suppression could match. Tests that drive a real window pause the leak check meanwhile.
class PausedLeakCheck {
  public:
#if defined(__SANITIZE_ADDRESS__)
    PausedLeakCheck() { __lsan_disable(); }
    ~PausedLeakCheck() { __lsan_enable(); }
#endif
};

}  // namespace testing_support
