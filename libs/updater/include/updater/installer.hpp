#pragma once
// The installer thread: downloads and verifies the release archive, stages it in a folder of this
// process under the temporary folder, and reports to the window's status and pending-install slots.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "updater/download.hpp"
#include "updater/update_status.hpp"

namespace updater {

// The whole percent of a download, capped at 100; none without a total or with a total of 0.
std::optional<std::uint8_t> download_percent(std::uint64_t received, std::optional<std::uint64_t> total);

// `$TMPDIR`, else "/tmp".
std::filesystem::path system_temp_folder();
// "vantorel-update-<pid>" in the temporary folder: the installer thread and the hand-off name the same one.
std::filesystem::path staging_folder(const std::filesystem::path& temp_folder, int process_id);
// The staged archive's file name in the staging folder.
inline constexpr std::string_view staged_archive_name = "Vantorel-setup.tar.gz";

// The release to install.
struct InstallerRequest {
    std::string url;
    std::string sha256;
    // True once the user cancelled the download: the thread ends it, stages nothing and reports Idle.
    CancelCheck cancelled;
};

// Where the installer thread reports: the window's slots, each value replaced whole.
struct InstallerReports {
    std::function<void(UpdateStatus)> set_update_message;
    std::function<void(PendingInstall)> store_pending_install;
};

// What the installer thread takes from the system; tests replace any of it.
struct InstallerEnvironment {
    std::function<vantorel_core::Result<std::string>(const std::string& url, std::string_view sha256,
                                                     const ProgressCallback& progress, const CancelCheck& cancelled)>
        download = download_and_verify;
    // The path of the running executable, or the system's reason why it cannot be read.
    std::function<vantorel_core::Result<std::filesystem::path>()> current_executable;  // default: the real one
    std::filesystem::path temp_folder;  // empty: the system's temporary folder
    int process_id = 0;  // 0: this process
};

// The thread body. Started with the status at Downloading 0 by the window; ends with Ready and the
// staged PendingInstall, or Failed with the text to show.
void download_and_run_installer(InstallerRequest request, const InstallerReports& reports,
                                InstallerEnvironment environment = {});

}  // namespace updater
