#pragma once
// The window's update threads over its shared slots: the daily check publishes a newer release into the
// release slot; the installer download reports into the download-status and staged-update slots.

#include <memory>
#include <stop_token>

#include "state/window_services.hpp"
#include "updater/installer.hpp"
#include "updater/update_check.hpp"

namespace vantorel::shell {

// Checks at once and then daily for as long as the process runs (the program never stops it; tests do);
// each check's outcome goes into `checked`.
void run_daily_update_check(std::shared_ptr<ReleaseSlot> slot, std::shared_ptr<UpdateCheckSlot> checked,
                            updater::DailyCheckSettings settings = {}, std::stop_token stop = {});
// One check now, its outcome in `checked` (Pending until it ends).
void run_update_check_once(std::shared_ptr<ReleaseSlot> slot, std::shared_ptr<UpdateCheckSlot> checked,
                           updater::DailyCheckSettings settings = {});

// Downloads, verifies and stages the release; the window set the status to Downloading 0 before.
void run_installer_download(updater::InstallerRequest request, std::shared_ptr<DownloadStatusSlot> status,
                            std::shared_ptr<DownloadedUpdateSlot> pending,
                            updater::InstallerEnvironment environment = {});

}  // namespace vantorel::shell
