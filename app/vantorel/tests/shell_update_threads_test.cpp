/*
 * Runs the daily release check and the installer download against a scripted local HTTP server and
 * reads the outcome from the shared slots. Each test queues its server response first, then makes
 * the call, which does its work before it returns, so the slots can be read straight afterwards
 * without waiting. The download tests share one status slot and one pending slot with the code
 * under test: the first tells how the run ended, the second holds the staged installer.
 */
#include "shell/update_threads.hpp"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include "testing/http_server.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel::shell {
namespace {

using testing_support::HttpServer;
using testing_support::ScriptedResponse;

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    // The high half of each byte comes first, so 0xab gives "a" (10) and then "b" (11); 32 digest
    // bytes become 64 lowercase characters.
    for (unsigned char byte : digest) hex += {digits[byte >> 4], digits[byte & 0x0f]};
    return hex;
}

TEST(UpdateThreads, DailyCheckFillsTheWindowsReleaseSlot) {
    HttpServer server;
    server.enqueue(ScriptedResponse::with_body(
        200, R"({"version":"0.3.0","platforms":{"linux-x86_64":{"url":"https://dl.example/v.tar.gz","sha256":"abababababababababababababababababababababababababababababababab"}}})"));
    auto slot = std::make_shared<ReleaseSlot>();
    updater::DailyCheckSettings settings;
    // Must equal a key under "platforms" in the manifest above, since the release is picked by it.
    settings.platform_key = "linux-x86_64";
    settings.manifest_url = server.url("/quenlet-latest.json");
    settings.sleep = [](std::chrono::seconds, std::stop_token) { return false; };  // one cycle
    run_daily_update_check(slot, nullptr, settings);
    auto release = slot->load();
    ASSERT_TRUE(release.has_value());
    EXPECT_EQ(release->version, "0.3.0");
    EXPECT_EQ(release->release.url, "https://dl.example/v.tar.gz");
}

TEST(UpdateThreads, DefaultInstallerHookStagesIntoTheWindowsSlots) {
    testing_support::TempDir temp;
    // Set before the download starts, because the staging folder is created below TMPDIR; the path
    // check at the end relies on it.
    testing_support::ScopedEnv tmpdir("TMPDIR", temp.path().c_str());
    HttpServer server;
    server.enqueue(ScriptedResponse::with_body(200, "release archive", "application/gzip"));
    auto status = std::make_shared<DownloadStatusSlot>();
    status->store(updater::UpdateStatus::downloading(0));
    auto pending = std::make_shared<DownloadedUpdateSlot>();

    default_window_services().download_and_run_installer(
        {server.url("/v.tar.gz"), sha256_hex("release archive"), {}}, status, pending);

    EXPECT_EQ(status->load(), updater::UpdateStatus::ready());
    auto staged = pending->load();
    ASSERT_TRUE(staged.has_value());
    // The installer lies in a folder of its own directly under the temp folder, hence two steps
    // up.
    EXPECT_EQ(staged->installer.parent_path().parent_path(), temp.path());
    EXPECT_EQ(testing_support::read_file(staged->installer), "release archive");
}

TEST(UpdateThreads, FailedDownloadLeavesTheStagedUpdateAlone) {
    HttpServer server;
    server.enqueue(ScriptedResponse::with_body(404, "gone"));
    auto status = std::make_shared<DownloadStatusSlot>();
    auto pending = std::make_shared<DownloadedUpdateSlot>();
    pending->store(updater::PendingInstall{"/opt/V", "/tmp/earlier/Vantorel-setup.tar.gz", "vantorel"});
    // The digest matches the body "gone", so the failure can only come from the 404 status and not
    // from a checksum mismatch.
    run_installer_download({server.url("/v.tar.gz"), sha256_hex("gone"), {}}, status, pending);
    EXPECT_EQ(status->load(), updater::UpdateStatus::failed("업데이트 다운로드 요청 실패"));
    EXPECT_EQ(pending->load()->installer, std::filesystem::path("/tmp/earlier/Vantorel-setup.tar.gz"));
}

}  // namespace
}  // namespace vantorel::shell
