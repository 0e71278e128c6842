// The update button: downloads the known release's installer on a thread of its own, or, where the program
// cannot tell its own path (so nothing could be replaced), opens the release's download page instead.

#include <string>

#include "handlers/open_with_shell.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/services.hpp"
#include "state/root_view.hpp"
#include "state/update_status_read.hpp"
#include "updater/update_check.hpp"

namespace vantorel::shell {
namespace {

// Ready counts too: once the installer is there, another press does not fetch it again. Any other
// kind lets a download start.
bool download_under_way(const updater::UpdateStatus& status) {
    using Kind = updater::UpdateStatus::Kind;
    return status.kind == Kind::Downloading || status.kind == Kind::Staging || status.kind == Kind::Ready;
}

}  // namespace

void RootView::start_update(platform::ui::Context<RootView>& cx) {
    const std::optional<updater::ReleaseInfo> release = read_release_info(*release_info);
    if (!release) return;
    const WindowServices& services = installed_window_services();

    // The hook itself may be unset; that is handled like a program that cannot tell its own path.
    const std::optional<std::filesystem::path> executable =
        services.current_executable ? services.current_executable() : std::nullopt;
    if (!executable) {
        const std::string& page = release->release.download_url;
        handlers::open_with_shell_from_window(page.empty() ? updater::download_host_page() : std::string_view(page), cx);
        cx.notify();
        return;
    }

    // The status is set to downloading before the thread starts, so a second press that comes
    // before the thread has run already finds a download under way.
    if (!download_under_way(download_status->load())) {
        download_status->store(updater::UpdateStatus::downloading(0));
        // Each download gets a flag of its own. The request's callback shares ownership of it, so
        // replacing the member for a later download neither frees nor resets the flag an earlier
        // one polls.
        download_cancel = std::make_shared<std::atomic<bool>>(false);
        updater::InstallerRequest request{release->release.url, release->release.sha256,
                                          [cancel = download_cancel] { return cancel->load(); }};
        // The thread captures its own copies and handles, never the view, so it does not depend on
        // the view's lifetime. The lambda is mutable because the captured request and handles are
        // moved out when it runs, which makes it good for one call.
        services.start_thread([download = services.download_and_run_installer, request = std::move(request),
                               status = download_status, pending = downloaded_update]() mutable {
            download(std::move(request), std::move(status), std::move(pending));
        });
    }
    cx.notify();
}

}  // namespace vantorel::shell
