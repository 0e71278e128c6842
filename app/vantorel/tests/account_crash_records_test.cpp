// Crash records: the line written, the cuts, the upload of a pending file, and the agent worker's hook.

#include <gtest/gtest.h>

#include "account/crash_records.hpp"
#include "account_client/token_store.hpp"
#include "agent/turn/turn_services.hpp"
#include "testing/http_server.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/store/settings.hpp"
#include "vantorel_core/store/json_file.hpp"

namespace vantorel::account {
namespace {

using testing_support::HttpServer;
using testing_support::read_file;
using testing_support::ScopedEnv;
using testing_support::ScriptedResponse;
using testing_support::TempDir;
using testing_support::write_file;
using vantorel_core::Json;

// Gives each test its own folder and local server and points the environment at both, so the
// default paths and the upload address resolve inside the test. Tests either write the pending
// file by hand or let `record_crash` make it, then look at the file and at the requests the server
// has kept.
class CrashRecordsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // An upload gets status 200 and an empty JSON object unless a test sets another handler.
        server.set_handler([](const testing_support::RecordedRequest&) { return ScriptedResponse::with_body(200, "{}"); });
    }

    // Returns the request bodies in order of arrival. The checks on target and content type sit
    // here, so a test that compares bodies covers them too.
    std::vector<std::string> bodies() const {
        std::vector<std::string> out;
        for (const auto& request : server.requests()) {
            EXPECT_EQ(request.target, "/telemetry/crash");
            EXPECT_EQ(request.header("content-type"), "application/json");
            out.push_back(request.body);
        }
        return out;
    }

    // Members are initialised in the order they are declared: the folder and the server must come
    // first, since the environment values and `file` below are built from them.
    TempDir dir;
    HttpServer server;
    ScopedEnv billing{"VANTOREL_BILLING", server.url().c_str()};
    ScopedEnv data_home{"XDG_DATA_HOME", (dir / "share").c_str()};
    ScopedEnv config_home{"XDG_CONFIG_HOME", (dir / "config").c_str()};
    // Neither the file nor its folders exist at the start. A test that writes it directly has to
    // create the parent folder first, while `record_crash` does so itself.
    std::filesystem::path file = dir / "config/vantorel/crash-pending.jsonl";
};

TEST_F(CrashRecordsTest, PathLiesBesideTheSettings) {
    EXPECT_EQ(crash_pending_path(), file);
    EXPECT_EQ(crash_pending_path().parent_path(), vantorel_core::settings_path().parent_path());
}

// A newline inside a message or stack is written as an escape, which keeps one record on one
// physical line; the upload reads the file line by line. Text beyond ASCII stays as plain UTF-8,
// and the second call adds to the file rather than replacing it.
TEST_F(CrashRecordsTest, RecordsAreAppendedAsCompactLines) {
    record_crash(file, "panic", "DesktopPanic", "first \"quoted\"\nline", "a.cpp:1:2\nframe");
    record_crash(file, "panic", "AgentWorkerPanic", "두 번째", "");
    EXPECT_EQ(read_file(file),
              "{\"errorType\":\"panic\",\"name\":\"DesktopPanic\",\"message\":\"first \\\"quoted\\\"\\nline\","
              "\"stack\":\"a.cpp:1:2\\nframe\"}\n"
              "{\"errorType\":\"panic\",\"name\":\"AgentWorkerPanic\",\"message\":\"두 번째\",\"stack\":\"\"}\n");
}

TEST_F(CrashRecordsTest, MessageAndStackAreCutOnCharacterBoundaries) {
    // "가" takes three bytes; placed to straddle the limit it is dropped whole.
    struct Case { std::string message; std::string stack; std::size_t message_bytes; std::size_t stack_bytes; } cases[] = {
        {std::string(5000, 'm'), std::string(17000, 's'), 4000, 16000},
        {std::string(3998, 'm') + "가" + "tail", std::string(15999, 's') + "가", 3998, 15999},
        {std::string(3997, 'm') + "가", std::string(15997, 's') + "가", 4000, 16000},
        {"short", "", 5, 0},
    };
    for (const auto& c : cases) {
        // Records are appended, so the last case's line must go before this one is read as a
        // single record.
        std::filesystem::remove(file);
        record_crash(file, std::string(5000, 'k'), "n", c.message, c.stack);
        // The last byte is the newline that ends the record; without it the bare JSON object is
        // left for the parser.
        auto record = vantorel_core::parse_json_strict(read_file(file).substr(0, read_file(file).size() - 1));
        ASSERT_TRUE(record);
        EXPECT_EQ((*record)["message"].get<std::string>(), c.message.substr(0, c.message_bytes));
        EXPECT_EQ((*record)["stack"].get<std::string>(), c.stack.substr(0, c.stack_bytes));
        EXPECT_EQ((*record)["errorType"].get<std::string>().size(), 5000u);  // the kind is never cut
    }
}

// A plain file named `config` stands where the folder is needed, so the folder cannot be made. The
// call must still return normally, because an exception here would fail the test.
TEST_F(CrashRecordsTest, UnwritableFileLosesTheRecordQuietly) {
    write_file(dir / "config", "a file where the folder should be");
    record_crash(file, "panic", "DesktopPanic", "m", "s");
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Of the three lines just the last is sent: the unreadable one and the blank one are skipped
// without stopping the upload, and the line may end in \r\n. The upload adds platform, system,
// version and an empty context after the four stored fields.
TEST_F(CrashRecordsTest, UploadSendsParsedLinesAndDeletesTheFile) {
    std::filesystem::create_directories(file.parent_path());
    write_file(file,
               "garbage\n"
               "\n"
               "{\"errorType\":\"panic\",\"name\":\"DesktopPanic\",\"message\":\"boom\",\"stack\":\"s\"}\r\n");
    upload_crash_reports(file);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(bodies(), std::vector<std::string>{
                            R"({"errorType":"panic","name":"DesktopPanic","message":"boom","stack":"s",)"
                            R"("platform":"desktop-native","os":"linux","appVersion":"0.2.85","context":{}})"});
    // No account is stored in this test's folders, so the report goes out without a bearer header.
    EXPECT_EQ(server.requests()[0].header("authorization"), std::nullopt);
}

// The defaults are "panic", "DesktopPanic" and two empty texts, applied field by field. An array
// is valid JSON without any of the fields, so it still yields a report made of defaults. An empty
// `errorType` is text and is kept, while 7, null and a list are replaced. The last line has no
// newline and is sent all the same.
TEST_F(CrashRecordsTest, FieldsThatAreNotTextTakeTheDefaults) {
    std::filesystem::create_directories(file.parent_path());
    write_file(file,
               "[1,2]\n"
               "{\"message\":\"x\"}\n"
               "{\"errorType\":\"\",\"name\":7,\"message\":null,\"stack\":[\"s\"]}");
    upload_crash_reports(file);
    const std::string identity = R"("platform":"desktop-native","os":"linux","appVersion":"0.2.85","context":{}})";
    EXPECT_EQ(bodies(), (std::vector<std::string>{
                            R"({"errorType":"panic","name":"DesktopPanic","message":"","stack":"",)" + identity,
                            R"({"errorType":"panic","name":"DesktopPanic","message":"x","stack":"",)" + identity,
                            R"({"errorType":"","name":"DesktopPanic","message":"","stack":"",)" + identity,
                        }));
}

// The byte 0xff cannot occur in UTF-8. Such a file is neither sent nor deleted, unlike one whose
// lines merely fail to parse, and a later record goes after the old bytes, which stay untouched.
TEST_F(CrashRecordsTest, InvalidUtf8FileIsKeptAndStillTakesRecords) {
    std::filesystem::create_directories(file.parent_path());
    const std::string bad = "{\"message\":\"\xff\"}\n";
    write_file(file, bad);
    upload_crash_reports(file);
    EXPECT_EQ(server.request_count(), 0u);
    ASSERT_TRUE(std::filesystem::exists(file));
    record_crash(file, "panic", "DesktopPanic", "later", "");
    EXPECT_EQ(read_file(file),
              bad + "{\"errorType\":\"panic\",\"name\":\"DesktopPanic\",\"message\":\"later\",\"stack\":\"\"}\n");
}

TEST_F(CrashRecordsTest, NothingToSendMakesNoRequest) {
    upload_crash_reports(file);  // no file
    std::filesystem::create_directories(file.parent_path());
    write_file(file, "not json\n\n");
    upload_crash_reports(file);
    EXPECT_EQ(server.request_count(), 0u);
    EXPECT_FALSE(std::filesystem::exists(file));  // read, so deleted, though nothing in it was sent
}

// The expiry lies far in the future, so the stored token counts as live and no refresh is needed.
// Both reports must carry it, not just the first.
TEST_F(CrashRecordsTest, ReportsCarryTheStoredAccountsToken) {
    const std::string token = "h.eyJzdWIiOiJ1MSIsImV4cCI6NDEwMjQ0NDgwMH0.s";  // {"sub":"u1","exp":4102444800}
    auto client = account_client::AccountClient::from_env();
    ASSERT_TRUE(account_client::save_account(client, account_client::stored_from_tokens(token, "r", {})));
    std::filesystem::create_directories(file.parent_path());
    write_file(file, "{\"message\":\"a\"}\n{\"message\":\"b\"}\n");
    upload_crash_reports(file);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) EXPECT_EQ(request.header("authorization"), "Bearer " + token);
}

TEST_F(CrashRecordsTest, UnsafeBaseSendsNothingButTheFileIsGone) {
    // Overrides the fixture's address for this test. The port is the test server's own, so a
    // request that did go out would show up in the count.
    ScopedEnv unsafe("VANTOREL_BILLING", ("http://0.0.0.0:" + std::to_string(server.port())).c_str());
    std::filesystem::create_directories(file.parent_path());
    write_file(file, "{\"message\":\"a\"}\n");
    upload_crash_reports(file);
    EXPECT_EQ(server.request_count(), 0u);
    // The file is deleted even though its record was not sent, so that record is not tried again
    // later.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(CrashRecordsTest, SpawnedUploadTakesThePendingFile) {
    std::filesystem::create_directories(file.parent_path());
    write_file(file, "{\"message\":\"x\"}\n");
    int starts = 0;
    // The starter runs the body at once instead of on a thread, so the upload has finished by the
    // time the call returns and the checks below need no waiting.
    spawn_crash_upload([&](std::function<void()> body) {
        ++starts;
        body();
    });
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(server.request_count(), 1u);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// With usage analytics off (or unreadable, which reads as off) the start sends nothing and the records
// stay; the user's own send takes them.
TEST_F(CrashRecordsTest, TheStartSendsCrashRecordsOnlyWithAnalyticsOn) {
    struct Case {
        const char* settings;  // settings.json, or none
        bool sent;
    };
    // A missing settings file counts as analytics on. A value of the wrong type, such as the text
    // "yes", and a file that does not parse both count as off.
    const Case cases[] = {
        {nullptr, true},
        {"{\"usage_analytics\":true}", true},
        {"{\"usage_analytics\":false}", false},
        {"{\"usage_analytics\":\"yes\"}", false},
        {"{broken", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "no settings file");
        // Clears the settings and the pending file of the case before; otherwise the first case,
        // which needs no settings file, would depend on the order of the table.
        std::filesystem::remove_all(file.parent_path());
        std::filesystem::create_directories(file.parent_path());
        if (c.settings != nullptr) write_file(file.parent_path() / "settings.json", c.settings);
        write_file(file, "{\"message\":\"x\"}\n");
        // The server counts requests across all cases, so each case compares against the count at
        // its own start.
        const std::size_t before = server.request_count();
        const auto now = [](std::function<void()> body) { body(); };
        spawn_crash_upload(now);
        EXPECT_EQ(server.request_count() - before, c.sent ? 1u : 0u);
        EXPECT_EQ(crash_reports_waiting(), !c.sent);
        if (!c.sent) {
            // The user's own send goes ahead although the setting is still off, and it empties the
            // waiting file.
            send_crash_reports(now);
            EXPECT_EQ(server.request_count() - before, 1u);
            EXPECT_FALSE(crash_reports_waiting());
        }
    }
}

TEST_F(CrashRecordsTest, AgentWorkerCrashesGoToThePendingFileUnderTheOneKind) {
    // The installed services are shared beyond this test, so they are saved here and put back once
    // the hook has been called.
    const agent::TurnServices saved = agent::installed_turn_services();
    install_agent_crash_recording();
    const auto& hook = agent::installed_turn_services().record_crash;
    // Two different kinds go in, `ThreadPanic` and `Panic`, and both come out as "panic" in the
    // file.
    hook(agent::CrashKind::ThreadPanic, "AgentWorkerPanic", "tool blew up", "");
    hook(agent::CrashKind::Panic, "AgentWorkerPanic", "again", "");
    agent::install_turn_services(saved);
    EXPECT_EQ(read_file(file),
              "{\"errorType\":\"panic\",\"name\":\"AgentWorkerPanic\",\"message\":\"tool blew up\",\"stack\":\"\"}\n"
              "{\"errorType\":\"panic\",\"name\":\"AgentWorkerPanic\",\"message\":\"again\",\"stack\":\"\"}\n");
}

}  // namespace
}  // namespace vantorel::account
