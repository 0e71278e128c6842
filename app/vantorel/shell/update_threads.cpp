/*
 * Binds the updater's callbacks to the window's shared slots, so results are read from the slots
 * while the updater runs; the single check is the daily one with its wait replaced.
 */
#include "shell/update_threads.hpp"

#include <utility>

namespace vantorel::shell {

void run_daily_update_check(std::shared_ptr<ReleaseSlot> slot, std::shared_ptr<UpdateCheckSlot> checked,
                            updater::DailyCheckSettings settings, std::stop_token stop) {
    // A null `checked` leaves the caller's own `settings.checked` in place; otherwise it is
    // replaced, and the copied pointer keeps the slot alive.
    if (checked)
        settings.checked = [checked](bool read) { checked->store(read ? UpdateCheck::Read : UpdateCheck::Failed); };
    updater::check_updates_daily([&slot](updater::ReleaseInfo info) { slot->store(std::move(info)); },
                                 std::move(stop), std::move(settings));
}

void run_update_check_once(std::shared_ptr<ReleaseSlot> slot, std::shared_ptr<UpdateCheckSlot> checked,
                           updater::DailyCheckSettings settings) {
    // Stored before the check starts, so an earlier Read or Failed is not taken for this one's
    // outcome.
    if (checked) checked->store(UpdateCheck::Pending);
    // Returns false without waiting, which ends the daily loop after its first check.
    settings.sleep = [](std::chrono::seconds, std::stop_token) { return false; };
    run_daily_update_check(std::move(slot), std::move(checked), std::move(settings));
}

void run_installer_download(updater::InstallerRequest request, std::shared_ptr<DownloadStatusSlot> status,
                            std::shared_ptr<DownloadedUpdateSlot> pending, updater::InstallerEnvironment environment) {
    // Both callbacks borrow this function's parameters, so they must not be called after it
    // returns.
    updater::InstallerReports reports{
        [&status](updater::UpdateStatus next) { status->store(std::move(next)); },
        [&pending](updater::PendingInstall install) { pending->store(std::move(install)); }};
    updater::download_and_run_installer(std::move(request), reports, std::move(environment));
}

}  // namespace vantorel::shell
