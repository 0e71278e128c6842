#pragma once
// What the update buttons of the window (the update dialog, the slim bar, the settings' update row) show for
// the known release and the installer download's status. Each button keeps its own look and listener.

#include <optional>
#include <string>

#include "state/window_services.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::frame {

// The known release's version as "v" + version, or none.
std::optional<std::string> offered_update_version(const shell::RootView& view);

// Whether the update dialog shows: a release is offered, the window has not put it off or closed it, and no
// command-line agent's install or login prompt stands in front of it.
bool update_dialog_shown(const shell::RootView& view);

// An update button's text, whether a click acts, and whether that click applies the staged update (the
// status was Ready) rather than starting the download.
struct UpdateButtonState {
    std::string text;
    bool acts = true;
    bool ready = false;
};

// `offer` is the text while no download runs and after one failed; with `name_failure` a failed download
// shows its error instead. A running download or staging shows its progress and does not act.
UpdateButtonState update_button_state(const shell::RootView& view, const updater::UpdateStatus& status,
                                      std::string offer, bool name_failure);

}  // namespace vantorel::frame
