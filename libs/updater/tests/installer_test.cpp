/*
 * Checks the download half of an update: the percent arithmetic, the staging folder's name, and
 * whole installer runs against a local HTTP server with scripted answers. InstallerRun joins the
 * parts: it hands the installer a temporary folder, a fixed process id and a chosen executable
 * path, and collects the statuses and the pending install that come back. A test queues its
 * response first, then calls run(), which blocks until the installer is done, and reads the
 * results afterwards.
 */
#include "updater/installer.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <vector>

#include "digest.hpp"
#include "testing/http_server.hpp"
#include "testing/temp_dir.hpp"

namespace updater {
namespace {

namespace fs = std::filesystem;
using testing_support::HttpServer;
using testing_support::ScriptedResponse;
using testing_support::TempDir;
using test::sha256_of;
using vantorel_core::Error;
using vantorel_core::Result;
using Kind = UpdateStatus::Kind;

// Goes into the staging folder's name, so run() and staging() have to use the same value to mean
// the same folder.
constexpr int fake_pid = 4242;

std::optional<std::uint64_t> none() { return std::nullopt; }

TEST(DownloadPercent, WholePercentCappedAtHundred) {
    // The percent is rounded down: 199 of 200 is 99.5 and gives 99, so 100 is not shown before the
    // last byte. A total of 0 cannot be divided by and counts as unknown, like a missing one. In
    // the last row one byte is lacking from 2^63, and the result still has to be 99.
    struct Case {
        std::uint64_t received;
        std::optional<std::uint64_t> total;
        std::optional<std::uint8_t> percent;
    } cases[] = {
        {0, 100, 0},
        {1, 200, 0},
        {2, 200, 1},
        {199, 200, 99},
        {200, 200, 100},
        {300, 200, 100},  // more received than announced
        {5, 0, std::nullopt},
        {5, none(), std::nullopt},
        {1ULL << 62, 1ULL << 63, 50},  // received × 100 would not fit 64 bits
        {(1ULL << 63) - 1, 1ULL << 63, 99},
    };
    for (const Case& c : cases) {
        auto got = download_percent(c.received, c.total);
        EXPECT_EQ(got, c.percent) << c.received << " of " << (c.total ? std::to_string(*c.total) : "none");
    }
}

TEST(StagingFolder, NamedAfterTheProcessUnderTmpdir) {
    EXPECT_EQ(staging_folder("/var/tmp", 4242), fs::path("/var/tmp/vantorel-update-4242"));
    {
        // The block ends this setting before the next one starts. Passing nullptr further down
        // removes TMPDIR altogether, and the folder then falls back to /tmp.
        testing_support::ScopedEnv tmpdir("TMPDIR", "/srv/tmp");
        EXPECT_EQ(system_temp_folder(), fs::path("/srv/tmp"));
    }
    testing_support::ScopedEnv unset("TMPDIR", nullptr);
    EXPECT_EQ(system_temp_folder(), fs::path("/tmp"));
}

// One installer run against a temporary folder, every report recorded in order.
struct InstallerRun {
    TempDir temp;
    std::vector<UpdateStatus> statuses{UpdateStatus::downloading(0)};  // as the window starts the thread
    std::optional<PendingInstall> pending;
    // A test can put an Error here to act out an executable path that cannot be read. It is looked
    // up when the installer asks, so it has to be set before run().
    Result<fs::path> executable = fs::path("/opt/Vantorel/vantorel");
    std::function<void(const UpdateStatus&)> on_status;  // called on the installer's thread with each report

    void run(const std::string& url, const std::string& sha256, CancelCheck cancelled = {}) {
        InstallerEnvironment environment;
        environment.temp_folder = temp.path();
        environment.process_id = fake_pid;
        environment.current_executable = [this] { return executable; };
        // The hook runs before the status is stored, because the move empties it. While on_status
        // runs, statuses does not yet hold the new entry.
        InstallerReports reports{[this](UpdateStatus status) {
                                     if (on_status) on_status(status);
                                     statuses.push_back(std::move(status));
                                 },
                                 [this](PendingInstall install) { pending = std::move(install); }};
        download_and_run_installer({url, sha256, std::move(cancelled)}, reports, environment);
    }

    // Can be used before run() as well, which lets a test plant files or links where the installer
    // will want its folder.
    fs::path staging() const { return staging_folder(temp.path(), fake_pid); }
    // Valid even when no report arrived, since statuses starts with one entry.
    const UpdateStatus& final_status() const { return statuses.back(); }
};

TEST(DownloadAndRunInstaller, RisesThroughPercentsToReadyWithThePendingInstall) {
    std::string archive;
    // Four chunks of a body announced as 400 bytes (sent with its length, not chunked).
    auto fixed = ScriptedResponse::raw_response("HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n");
    // Each part is 100 of 400 bytes, so the statuses may run 0, 25, 50, 75, 100. The client may
    // also read the parts split or joined, so the checks below ask for a steady rise and not for
    // these values.
    for (char part : std::string("abcd")) {
        std::string chunk(100, part);
        archive += chunk;
        fixed.raw(chunk).delay(std::chrono::milliseconds(30));
    }
    HttpServer server;
    server.enqueue(fixed);
    InstallerRun run;
    run.run(server.url("/v.tar.gz"), sha256_of(archive));

    // Downloading 0, then each new whole percent once, rising to 100, then Staging and Ready.
    std::vector<UpdateStatus> seen = run.statuses;
    // Four is the least a good run can give: the initial 0, then 100, Staging and Ready, if the
    // whole body came in one read. It also keeps the back() and pop_back() calls below within the
    // vector.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen.back(), UpdateStatus::ready());
    seen.pop_back();
    EXPECT_EQ(seen.back(), UpdateStatus::staging());
    seen.pop_back();
    EXPECT_EQ(seen.back(), UpdateStatus::downloading(100));
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].kind, Kind::Downloading);
        // Strictly greater, so a percent reported twice fails the test as well.
        EXPECT_GT(seen[i].percent, seen[i - 1].percent);
    }

    const fs::path staged = run.staging() / "Vantorel-setup.tar.gz";
    ASSERT_TRUE(run.pending.has_value());
    // The install folder and the program name are the parent and the file name of the executable
    // path.
    EXPECT_EQ(*run.pending, (PendingInstall{"/opt/Vantorel", staged, "vantorel"}));
    EXPECT_EQ(testing_support::read_file(staged), archive);
    struct stat info {};
    // The folder's 0700 and the file's 0600 keep other users from reading or replacing the archive
    // between the download and the swap. lstat would show a link as a link, not as its target.
    ASSERT_EQ(::lstat(run.staging().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat(staged.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A download the user cancels, even one the server stopped feeding, ends with the offer as it was:
// Idle, nothing staged, no failure shown.
TEST(DownloadAndRunInstaller, ACancelledDownloadEndsIdleWithNothingStaged) {
    HttpServer server;
    // 17 of the 100 announced bytes give 17 %, and then the server stays silent. The cancel check
    // therefore has to be asked while the client waits for data: no further chunk comes to trigger
    // it.
    server.enqueue(ScriptedResponse::raw_response("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" +
                                                  std::string(17, 'x')).stall());
    InstallerRun run;
    // Atomic because the flag is set in the report callback and read in the cancel check, which
    // need not run on the same thread.
    std::atomic<bool> cancel{false};
    // The user cancels once the card shows the stalled 17 %.
    run.on_status = [&](const UpdateStatus& status) {
        if (status == UpdateStatus::downloading(17)) cancel = true;
    };
    run.run(server.url("/v.tar.gz"), sha256_of("x"), [&] { return cancel.load(); });
    ASSERT_GE(run.statuses.size(), 2u);
    EXPECT_EQ(run.final_status(), UpdateStatus::idle());
    // Idle follows the 17 % directly, so no failure was reported in between.
    EXPECT_EQ(run.statuses[run.statuses.size() - 2], UpdateStatus::downloading(17));
    EXPECT_FALSE(run.pending.has_value());
    EXPECT_FALSE(fs::exists(run.staging()));
}

TEST(DownloadAndRunInstaller, WithoutTotalStaysAtZeroUntilStaging) {
    HttpServer server;
    // A streamed body comes without a length, so no percent can be worked out and the initial 0 is
    // the only download status. The digest covers the joined bytes, "onetwo", not the single
    // chunks.
    server.enqueue(ScriptedResponse::streamed(200, "application/gzip").chunk("one").chunk("two"));
    InstallerRun run;
    run.run(server.url("/v.tar.gz"), sha256_of("onetwo"));
    std::vector<UpdateStatus> expected = {UpdateStatus::downloading(0), UpdateStatus::staging(),
                                          UpdateStatus::ready()};
    EXPECT_EQ(run.statuses, expected);
}

TEST(DownloadAndRunInstaller, EachFailureShowsItsText) {
    // Each row breaks one thing and keeps the rest valid, so the text can be traced to its cause.
    // The 503 row lists the digest of the very body it sends, and the cut-off body matches the
    // digest of the part that arrives, so neither can fail on the digest.
    struct Case {
        const char* name;
        ScriptedResponse response;
        std::string digest_of;  // the bytes whose digest the manifest lists
        Result<fs::path> executable;
        // Called with the staging path before the run, to put something in its way; nullptr means
        // nothing is planted.
        std::function<void(const fs::path& staging)> plant;
        std::string text;
    } cases[] = {
        {"request", ScriptedResponse::with_body(503, "busy"), "busy", fs::path("/opt/V/vantorel"), nullptr,
         "업데이트 다운로드 요청 실패"},
        {"digest", ScriptedResponse::with_body(200, "archive"), "other", fs::path("/opt/V/vantorel"), nullptr,
         "업데이트 무결성 검증 실패(sha256 불일치) — 손상되었거나 변조된 파일일 수 있어 적용을 중단했습니다."},
        {"body", ScriptedResponse::streamed(200).chunk("arch").close_abruptly(), "arch", fs::path("/opt/V/vantorel"),
         nullptr, "업데이트 본문 읽기 실패"},
        {"executable unreadable", ScriptedResponse::with_body(200, "archive"), "archive",
         Error{"No such file or directory (os error 2)"}, nullptr, "적용 실패: No such file or directory (os error 2)"},
        {"no parent folder", ScriptedResponse::with_body(200, "archive"), "archive", fs::path("vantorel"), nullptr,
         "적용 실패: 설치 폴더를 찾지 못함"},
        {"link in the staging folder's place", ScriptedResponse::with_body(200, "archive"), "archive",
         fs::path("/opt/V/vantorel"),
         [](const fs::path& staging) {
             // The link points to a real, writable folder, so an installer that followed it would
             // succeed. The check for the archive at the end of the loop looks through the link
             // and would find the file there.
             fs::create_directories(staging.parent_path() / "elsewhere");
             fs::create_directory_symlink(staging.parent_path() / "elsewhere", staging);
         },
         "적용 실패: 업데이트 임시 폴더 생성 실패"},
        {"file in the staging folder's place", ScriptedResponse::with_body(200, "archive"), "archive",
         fs::path("/opt/V/vantorel"), [](const fs::path& staging) { testing_support::write_file(staging, "x"); },
         "적용 실패: 업데이트 임시 폴더 생성 실패"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server;
        server.enqueue(c.response);
        InstallerRun run;
        // Stands for an install staged earlier. A failed run must leave it as it was, neither
        // cleared nor replaced.
        const PendingInstall earlier{"/old", "/old/setup", "old"};
        run.pending = earlier;
        run.executable = c.executable;
        if (c.plant) c.plant(run.staging());
        run.run(server.url("/v.tar.gz"), sha256_of(c.digest_of));
        EXPECT_EQ(run.final_status(), UpdateStatus::failed(c.text));
        EXPECT_EQ(run.pending, std::optional<PendingInstall>(earlier));
        // Nothing was written, neither through a planted link nor anywhere else.
        EXPECT_FALSE(fs::exists(run.staging() / "Vantorel-setup.tar.gz"));
    }
}

TEST(DownloadAndRunInstaller, EarlierStagingContentIsRemoved) {
    HttpServer server;
    server.enqueue(ScriptedResponse::with_body(200, "new archive"));
    InstallerRun run;
    // The leftovers include a file with the archive's own name, an old script and a nested folder,
    // so removing single known files would not be enough.
    testing_support::write_file(run.staging() / "Vantorel-setup.tar.gz", "old archive");
    testing_support::write_file(run.staging() / "swap.sh", "old script");
    testing_support::write_file(run.staging() / "left" / "over", "x");
    run.run(server.url("/v.tar.gz"), sha256_of("new archive"));
    EXPECT_EQ(run.final_status(), UpdateStatus::ready());
    std::vector<fs::path> entries;
    // Lists the folder instead of asking for each old name, so any other leftover would fail the
    // test too.
    for (const auto& entry : fs::directory_iterator(run.staging())) entries.push_back(entry.path().filename());
    EXPECT_EQ(entries, std::vector<fs::path>{"Vantorel-setup.tar.gz"});
    EXPECT_EQ(testing_support::read_file(run.staging() / "Vantorel-setup.tar.gz"), "new archive");
}

TEST(DownloadAndRunInstaller, ExecutableWithoutFileNameIsCalledVantorel) {
    HttpServer server;
    server.enqueue(ScriptedResponse::with_body(200, "archive"));
    InstallerRun run;
    // With the trailing slash the path has an empty file name and /opt/Vantorel as its parent. The
    // name then falls back to "Vantorel", while the install folder is still the parent.
    run.executable = fs::path("/opt/Vantorel/");
    run.run(server.url("/v.tar.gz"), sha256_of("archive"));
    ASSERT_TRUE(run.pending.has_value());
    EXPECT_EQ(run.pending->app_name, "Vantorel");
    EXPECT_EQ(run.pending->install_dir, fs::path("/opt/Vantorel"));
}

}  // namespace
}  // namespace updater
