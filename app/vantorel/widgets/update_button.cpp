/*
 * Derives what the window shows about an update from the view and the updater's status, changing
 * neither. offered_update_version supplies the version label, which also decides whether the
 * dialog may show, while update_button_state maps the status to a label and two flags.
 */
#include "widgets/update_button.hpp"

#include <utility>

#include "state/root_view.hpp"
#include "state/update_status_read.hpp"
#include "state/window_text.hpp"
#include "updater/update_status.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::frame {

using Kind = updater::UpdateStatus::Kind;

// A release with version 1.4.0 gives "v1.4.0"; with no release info there is no offer.
std::optional<std::string> offered_update_version(const shell::RootView& view) {
    const std::optional<updater::ReleaseInfo> release = shell::read_release_info(*view.release_info);
    if (!release) return std::nullopt;
    return "v" + release->version;
}

// All conditions must hold: the user has neither postponed nor dismissed the update, and neither
// CLI value is below its "none" constant. The release is looked up last, only when the other
// checks pass.
bool update_dialog_shown(const shell::RootView& view) {
    return !view.update_later && !view.update_dismissed && view.cli_install_prompt >= shell::kNoCliAgent &&
           view.cli_login_needed >= shell::kNoLoginNeeded && offered_update_version(view).has_value();
}

// The result is filled by position: the first flag is false while downloading or staging, and the
// second is true only for Ready.
UpdateButtonState update_button_state(const shell::RootView& view, const updater::UpdateStatus& status,
                                      std::string offer, bool name_failure) {
    switch (status.kind) {
        case Kind::Idle:
            return {std::move(offer), true, false};
        case Kind::Downloading:
            return {vantorel_core::i18n_lookup_with(view.language, "update.downloading",
                                                    std::to_string(status.percent)),
                    false, false};
        case Kind::Staging:
            return {shell::window_text(view, "update.staging"), false, false};
        case Kind::Ready:
            return {shell::window_text(view, "update.restart"), true, true};
        case Kind::Failed:
            // Without name_failure a failed update looks just like Idle and shows the offer again.
            if (name_failure)
                return {vantorel_core::i18n_lookup_with(view.language, "update.failed",
                                                        updater::shown_update_failure(status.message, view.language)),
                        true, false};
            return {std::move(offer), true, false};
    }
    // Reached only by a kind outside the cases above.
    return {};
}

}  // namespace vantorel::frame
