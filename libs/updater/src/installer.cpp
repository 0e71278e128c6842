/*
 * Turns a release's address and digest into an archive on disk that is ready to be swapped in. The
 * download runs first and reports its percentage; the verified bytes then go into a private folder
 * named after the process id, and the caller gets a record of the archive, the program's folder
 * and its name. Nothing is unpacked here. The later hand-off puts its script in the folder that
 * staging_folder names, so both steps must work with the same temp folder and process id.
 */
#include "updater/installer.hpp"

#include <utility>

#include "base/env.hpp"
#include "base/utf8.hpp"
#include "platform/files/private_file.hpp"
#include "platform/process/self.hpp"

namespace updater {

namespace {

using vantorel_core::Error;
using vantorel_core::Result;

// The folder the executable lives in; none for a bare name or the root itself.
std::optional<std::filesystem::path> parent_folder(const std::filesystem::path& path) {
    // The parent of "/" is "/" itself, so the empty check below would let the root through.
    if (!path.has_relative_path()) return std::nullopt;
    std::filesystem::path parent = path.parent_path();
    if (parent.empty()) return std::nullopt;
    return parent;
}

std::string app_name_of(const std::filesystem::path& executable) {
    std::string name = executable.filename().string();
    // A path that ends in a slash has an empty file name, and the dot names stand for folders, so
    // a fixed name is used instead.
    if (name.empty() || name == "." || name == "..") return "Vantorel";
    return vantorel_core::to_valid_utf8(name);
}

Result<std::filesystem::path> read_executable() {
    auto path = platform::process::read_current_executable();
    if (!path) return Error{path.error().message};
    return std::move(path.value());
}

// Steps after a verified download: the paths of the running program, the staging folder and the archive.
Result<PendingInstall> stage(const std::string& archive, const InstallerEnvironment& environment) {
    auto executable = environment.current_executable ? environment.current_executable() : read_executable();
    if (!executable) return executable.error();
    PendingInstall install;
    install.app_name = app_name_of(executable.value());
    auto folder = parent_folder(executable.value());
    if (!folder) return Error{update_failure_text("update.fail.no_install_folder")};
    install.install_dir = *folder;

    std::filesystem::path temp = environment.temp_folder.empty() ? system_temp_folder() : environment.temp_folder;
    int pid = environment.process_id != 0 ? environment.process_id : platform::process::current_process_id();
    std::filesystem::path staging = staging_folder(temp, pid);
    // The folder has to exist before the archive is written into it. A failure at either step
    // returns before a PendingInstall reaches the caller.
    if (auto created = platform::files::create_fresh_private_directory(staging); !created)
        return Error{update_failure_text("update.fail.temp_folder"), {created.error().message}};
    install.installer = staging / staged_archive_name;
    if (auto written = platform::files::write_private_file(install.installer, archive); !written)
        return Error{update_failure_text("update.fail.installer_write"), {written.error().message}};
    return install;
}

}  // namespace

std::optional<std::uint8_t> download_percent(std::uint64_t received, std::optional<std::uint64_t> total) {
    // Without a total there is nothing to measure against, and a zero total would divide by zero
    // below.
    if (!total || *total == 0) return std::nullopt;
    // Also covers a body longer than announced, so the division below yields 99 at most: 999 of
    // 1000 bytes is still 99.
    if (received >= *total) return 100;
    // Below the total the product fits 128 bits whatever the sizes.
    auto percent = static_cast<unsigned __int128>(received) * 100 / *total;
    return static_cast<std::uint8_t>(percent);
}

std::filesystem::path system_temp_folder() {
    auto value = vantorel_core::env_var("TMPDIR");
    if (!value || value->empty()) return "/tmp";
    return *value;
}

std::filesystem::path staging_folder(const std::filesystem::path& temp_folder, int process_id) {
    return temp_folder / ("vantorel-update-" + std::to_string(process_id));
}

void download_and_run_installer(InstallerRequest request, const InstallerReports& reports,
                                InstallerEnvironment environment) {
    auto set_update_message = [&](UpdateStatus status) {
        if (reports.set_update_message) reports.set_update_message(std::move(status));
    };
    // Starting at 0 means that 0 % is not reported. With a total of 1000 bytes, 5 received gives 0
    // and is skipped, 12 gives 1 and is sent, 19 gives 1 again and is skipped.
    std::uint8_t last_percent = 0;
    auto cancelled = [&request] { return request.cancelled && request.cancelled(); };
    ProgressCallback progress = [&](std::uint64_t received, std::optional<std::uint64_t> total) {
        if (cancelled()) return;
        auto percent = download_percent(received, total);
        if (!percent || *percent == last_percent) return;
        last_percent = *percent;
        set_update_message(UpdateStatus::downloading(*percent));
    };
    auto download = environment.download ? environment.download : download_and_verify;
    auto archive = download(request.url, request.sha256, progress, request.cancelled);
    // A cancelled download is no failure to show: the offer stands as before it started.
    if (cancelled()) return set_update_message(UpdateStatus::idle());
    if (!archive) return set_update_message(UpdateStatus::failed(archive.error().message));

    // A cancel has no effect from here on: the request is not asked again once staging begins.
    set_update_message(UpdateStatus::staging());
    auto staged = stage(archive.value(), environment);
    if (!staged) return set_update_message(UpdateStatus::failed(update_failure_text("update.fail.apply", staged.error().message)));

    // The record is handed over before the ready status, so whoever reacts to that status can
    // already find it.
    if (reports.store_pending_install) reports.store_pending_install(std::move(staged.value()));
    set_update_message(UpdateStatus::ready());
}

}  // namespace updater
