#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <future>
#include <map>
#include <thread>

#include "account_client/account_client.hpp"
#include "account_client/sign_in.hpp"
#include "account_client/token_store.hpp"
#include "base/base64.hpp"
#include "testing/http_server.hpp"
#include "testing/temp_dir.hpp"

namespace account_client {
namespace {

using testing_support::HttpServer;
using testing_support::ScriptedResponse;
using testing_support::TempDir;

// Builds a three-part token whose middle part is the payload in unpadded URL-safe base64; "h" and
// "s" are mere fillers, so the code under test can read claims from it without a real header or
// signature.
std::string token_with(std::string_view payload) {
    std::string text = vantorel_core::encode_base64(payload);
    // Standard base64 uses '+' and '/', which the URL-safe alphabet replaces with '-' and '_'.
    // Without this step and the removal of '=' below, some payloads would be refused for their
    // encoding and not for what the case is about.
    for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
    while (!text.empty() && text.back() == '=') text.pop_back();
    return "h." + text + ".s";
}

// Turns a map into an environment lookup, so the tests never touch the real process environment.
// The lambda keeps its own copy of the map and may outlive the argument. A missing key gives
// nullopt while a key set to "" gives an empty string, a difference the cases below depend on.
EnvLookup env_of(std::map<std::string, std::string> values) {
    return [values](const char* name) -> std::optional<std::string> {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

TEST(AccountClientTest, BaseUrlFromEnvironment) {
    // The built-in address is asked for, not spelled out, so the cases hold whatever it is.
    const std::string builtin(builtin_base_url());
    struct Case { std::map<std::string, std::string> env; std::string base; } cases[] = {
        {{{"VANTOREL_BILLING", "   "}, {"BILLING_URL", "http://127.0.0.1:1"}}, builtin},
        {{{"VANTOREL_BILLING", ""}}, builtin},
        {{{"BILLING_URL", "http://127.0.0.1:9"}}, "http://127.0.0.1:9"},
        {{{"VANTOREL_BILLING", "https://a.example//"}}, "https://a.example"},
        {{{"VANTOREL_BILLING", "https://a.example/ "}}, "https://a.example/ "},
        {{{"VANTOREL_BILLING", "///"}}, ""},
        {{{"VANTOREL_BILLING", " https://b"}}, " https://b"},
        // Unicode white space is blank too: no-break space, ideographic space, line separator, with ASCII.
        {{{"VANTOREL_BILLING", "\u00A0"}, {"BILLING_URL", "http://127.0.0.1:1"}}, builtin},
        {{{"VANTOREL_BILLING", " \u3000\t\u2028"}}, builtin},
        {{{"VANTOREL_BILLING", "\u00A0https://c\u00A0"}}, "\u00A0https://c\u00A0"},
        {{}, builtin},
    };
    for (const auto& c : cases) EXPECT_EQ(AccountClient::from_env(env_of(c.env)).base_url, c.base);
}

// XDG_DATA_HOME wins whenever it is set, even when empty: "" gives the relative path
// "vantorel/account.json" and HOME is not consulted. With neither variable set, the path starts
// from the current folder.
TEST(AccountClientTest, AccountFilePath) {
    struct Case { std::map<std::string, std::string> env; std::string path; } cases[] = {
        {{{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/x/vantorel/account.json"},
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/h"}}, "vantorel/account.json"},
        {{{"HOME", "/h"}}, "/h/.local/share/vantorel/account.json"},
        {{}, "./.local/share/vantorel/account.json"},
    };
    for (const auto& c : cases) EXPECT_EQ(account_file_path(env_of(c.env)).string(), c.path);
}

// Claims are taken whole or not at all: one field of the wrong type, a repeated key or text after
// the object empties all of them, so {"sub":"u","exp":1.5} loses its valid "sub" too. The expiry
// is exp in seconds times 1000, 1700000000 giving 1700000000000 ms. An exp of zero or less is
// still reported as a claim but counts as no expiry.
TEST(AccountClientTest, ClaimsAndExpiry) {
    struct Case { std::string token; Claims claims; std::int64_t expiry; } cases[] = {
        {token_with(R"({"sub":"u1","email":"a@b","exp":1700000000})"), {"u1", "a@b", 1700000000}, 1700000000000},
        {token_with(R"({"exp":0})"), {{}, {}, 0}, kNeverExpires},
        {token_with(R"({"exp":-5})"), {{}, {}, -5}, kNeverExpires},
        {token_with(R"({"sub":null})"), {}, kNeverExpires},
        {token_with(R"({"sub":"u","exp":1.5})"), {}, kNeverExpires},
        {token_with(R"({"sub":"u","email":3})"), {}, kNeverExpires},
        {token_with(R"({"sub":"u","sub":"v"})"), {}, kNeverExpires},
        {token_with(R"({"sub":"u"} x)"), {}, kNeverExpires},
        {"a.b", {}, kNeverExpires},
        {"a." + token_with(R"({"sub":"u"})"), {}, kNeverExpires},  // four parts
        {"h.eyJzdWIiOiJ1In0=.s", {}, kNeverExpires},              // padding
        {"h.eyJzdWIiOiJ1In0+.s", {}, kNeverExpires},
        {"h.eyJzdWIiOiJ1In1.s", {}, kNeverExpires},  // non-zero spare bits
    };
    for (const auto& c : cases) {
        // Both functions get the same token, which pins that an unreadable one gives empty claims
        // and kNeverExpires together.
        EXPECT_EQ(decode_claims(c.token), c.claims) << c.token;
        EXPECT_EQ(token_expiry_ms(c.token), c.expiry) << c.token;
    }
    // The counterpart of the last three refused cases: the same text without the '=' or '+' and
    // with '0' as its final character decodes. Fifteen characters carry 90 bits for 11 bytes (88
    // bits), so the last character has two spare bits; they are zero in '0' (110100) and not in
    // '1' (110101).
    EXPECT_EQ(decode_claims("h.eyJzdWIiOiJ1In0.s").sub, "u");
}

// The third argument is the user id known so far. A token without "sub" must not erase it, and a
// token that names a user must replace it.
TEST(AccountClientTest, StoredFromTokensKeepsFallbackOnlyWithoutSub) {
    EXPECT_EQ(stored_from_tokens(token_with(R"({"exp":2})"), "r", "old").userId, "old");
    EXPECT_EQ(stored_from_tokens(token_with(R"({"sub":"new"})"), "r", "old").userId, "new");
}

// One request each for a refused status, a body that is not JSON, and a good answer. The error
// message says which stage failed, and the status code travels separately in the causes.
TEST(AccountClientTest, PostJsonOutcomes) {
    HttpServer server;
    AccountClient client;
    server.enqueue(ScriptedResponse::with_body(401, R"({"a":1})"));
    server.enqueue(ScriptedResponse::with_body(200, "ok"));
    // The spaces around the object and the repeated key are deliberate: a service answer is read
    // leniently and the last value wins, so "a" is 2, while token claims and the account file
    // refuse repeated keys.
    server.enqueue(ScriptedResponse::with_body(200, R"( {"a":1,"a":2} )"));
    // The third argument becomes the bearer token; the two later calls leave it out, and
    // requests[1] shows that no authorization header is sent then.
    auto refused = client.post_json(server.url("/x"), {{"k", 1}}, std::string_view("tok"));
    EXPECT_EQ(refused.error().message, "빌링 서버 요청 실패");
    EXPECT_EQ(refused.error().causes, std::vector<std::string>{"HTTP 401"});
    EXPECT_EQ(client.post_json(server.url("/x"), {}).error().message, "빌링 응답 파싱 실패");
    auto ok = client.post_json(server.url("/x"), vantorel_core::Json::object());
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)["a"], 2);
    auto requests = server.requests();
    // A hard stop, because the lines below index into the list and would read past its end if a
    // request were missing.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, R"({"k":1})");
    EXPECT_EQ(requests[0].header("content-type"), "application/json");
    EXPECT_EQ(requests[0].header("authorization"), "Bearer tok");
    EXPECT_FALSE(requests[1].header("authorization"));
}

TEST(AccountClientTest, TokensTravelOnlyOverHttpsOrLoopback) {
    for (const char* url : {"http://127.0.0.1.example.com/x", "http://127.0.0.1@host/x", "ftp://127.0.0.1/x", "/x"})
        EXPECT_FALSE(is_token_safe_url(url)) << url;
    for (const char* url : {"https://a.example/x", "http://[::1]:80/x", "http://localhost:1/x"})
        EXPECT_TRUE(is_token_safe_url(url)) << url;
    AccountClient client;
    // No token is passed here, and the call still ends in the ordinary request failure message, so
    // callers need no separate branch for such an address.
    EXPECT_EQ(client.post_json("http://127.0.0.1@host/x", {}).error().message, "빌링 서버 요청 실패");
}

// Google Test builds a fresh fixture for each test, so folder, server queue, client and clock
// start anew. The folders under `dir` do not exist at first; write() or a save makes them.
struct StoreFixture : ::testing::Test {
    TempDir dir;
    HttpServer server;
    AccountClient client;
    // Time for the client's cache, moved by hand so that no test has to wait. It is apart from the
    // `now` in milliseconds that the token calls take as an argument.
    std::chrono::steady_clock::time_point clock{};
    StoreFixture() {
        client.account_path = dir / "data" / "vantorel" / "account.json";
        client.base_url = server.url();
        // The lambda refers to the fixture's clock through `this`, so copies of the client made in
        // the tests follow the same clock.
        client.monotonic_now = [this] { return clock; };
    }
    // Puts raw text in place without going through save_account, which allows records a save would
    // refuse. The client's cache is not told, hence the clear_stored_cache calls that often
    // follow.
    void write(const std::string& text) {
        std::filesystem::create_directories(client.account_path.parent_path());
        testing_support::write_file(client.account_path, text);
    }
};

// A folder where the account file belongs reads as no account (a file stream would throw from its buffer).
TEST_F(StoreFixture, AFolderInPlaceOfTheFileIsNoAccount) {
    // Makes a folder at the very path of the file, not merely its parent.
    std::filesystem::create_directories(client.account_path);
    clear_stored_cache(client);
    EXPECT_EQ(load_stored(client), std::nullopt);
}

// Key order and unknown keys do not matter, and a null userId equals none. A missing or fractional
// expiresAt, a repeated key or invalid UTF-8 makes the whole record count as absent. An empty
// refresh token is accepted where an empty access token is not, since a sign-in may bring no
// refresh token.
TEST_F(StoreFixture, RecordForms) {
    struct Case { std::string text; std::optional<Stored> record; } cases[] = {
        {R"({"userId":"u","expiresAt":5,"refresh":"r","access":"a","x":1})", Stored{"a", "r", 5, "u"}},
        {R"({"access":"a","refresh":"r","expiresAt":5,"userId":null})", Stored{"a", "r", 5, {}}},
        {R"({"access":"a","refresh":"r"})", std::nullopt},
        {R"({"access":"a","refresh":"r","expiresAt":5.5})", std::nullopt},
        {R"({"access":"a","access":"b","refresh":"r","expiresAt":5})", std::nullopt},
        {"{\"access\":\"\xff\",\"refresh\":\"r\",\"expiresAt\":5}", std::nullopt},
        // A record that could not be written back is not taken on load either.
        {R"({"access":"old ","refresh":"r","expiresAt":5})", std::nullopt},
        {R"({"access":"","refresh":"r","expiresAt":5})", std::nullopt},
        {R"({"access":"a","refresh":"r\nx","expiresAt":5})", std::nullopt},
        {R"({"access":"a","refresh":"","expiresAt":5})", Stored{"a", "", 5, {}}},
    };
    for (const auto& c : cases) {
        write(c.text);
        // Forces a read from disk, so a record cached in the previous round cannot stand in for
        // this one.
        clear_stored_cache(client);
        const std::optional<Stored> loaded = load_stored(client);
        EXPECT_EQ(loaded, c.record) << c.text;
        // Load and save must accept the same records: whatever was loaded has to go back without
        // an error, or a later refresh could not write its result.
        if (loaded) {
            EXPECT_TRUE(save_account(client, *loaded).ok()) << c.text;
        }
    }
}

// The text is compared byte for byte, which fixes the key order and shows that an absent userId is
// left out, not written as null. Both folders the save had to make, not just the inner one, must
// be closed to other users.
TEST_F(StoreFixture, SaveWritesPrivateFileAndFolders) {
    ASSERT_TRUE(save_account(client, Stored{"a", "r", 7, {}}));
    EXPECT_EQ(testing_support::read_file(client.account_path), R"({"access":"a","refresh":"r","expiresAt":7})");
    struct stat info {};
    ASSERT_EQ(::stat(client.account_path.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries, leaving just the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(client.account_path.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((dir / "data").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A file left readable by others is written private at the next save.
    ::chmod(client.account_path.c_str(), 0644);
    ASSERT_TRUE(save_account(client, Stored{"a", "r", 8, {}}));
    ASSERT_EQ(::stat(client.account_path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The cache serves only the file it was read from: a sign-out or a sign-in in another window (its own client
// and cache) shows at the next load, within the five seconds; an unchanged file is still read after them.
TEST_F(StoreFixture, CachedRecordServesOnlyWhileTheFileIsTheSame) {
    write(R"({"access":"a1","refresh":"r","expiresAt":5})");
    // Fills the cache. An expiresAt of 5 is long past, yet the record loads: load_stored does not
    // judge expiry, which is left to the token calls.
    EXPECT_EQ(load_stored(client)->access, "a1");
    // Only 100 ms pass, so the cached record is still young; the removal has to be noticed from
    // the file itself and not from the cache's age.
    clock += std::chrono::milliseconds(100);
    std::filesystem::remove(client.account_path);  // signed out elsewhere
    EXPECT_EQ(load_stored(client), std::nullopt);

    AccountClient other_window = client;
    // Copying a client copies the pointer to its cache. Without a cache of its own the "other
    // window" would update the first client's cache with its save, and the test would prove
    // nothing about noticing a changed file.
    other_window.stored_cache = std::make_shared<StoredCache>();
    ASSERT_TRUE(save_account(other_window, Stored{"a2", "r", 5, {}}));
    clock += std::chrono::milliseconds(100);
    EXPECT_EQ(load_stored(client)->access, "a2");
    // The hardest change to notice: the clock has not moved since the last load, and "a2" and "a3"
    // give files of equal length, so neither age nor size can tell them apart.
    ASSERT_TRUE(save_account(other_window, Stored{"a3", "r", 5, {}}));
    EXPECT_EQ(load_stored(client)->access, "a3");
    // Moves past the age limit with the file untouched; the record must still come back.
    clock += std::chrono::seconds(5);
    EXPECT_EQ(load_stored(client)->access, "a3");
}

// Saves racing in one process each get a temporary file of their own: every one succeeds, the file holds
// one of the records whole, and no temporary file is left behind.
TEST_F(StoreFixture, ConcurrentSavesEachSucceedAndLeaveOneWholeRecord) {
    // Eight threads with 25 saves each make 200 saves on one path.
    constexpr int threads_count = 8;
    constexpr int saves_each = 25;
    // One list per thread, so the threads can record failures without a lock; they are read only
    // after every join.
    std::vector<std::string> failures[threads_count];
    std::vector<std::thread> threads;
    for (int t = 0; t < threads_count; ++t)
        threads.emplace_back([&, t] {
            AccountClient own = client;
            // Separate caches leave the file as the thing the threads compete for.
            own.stored_cache = std::make_shared<StoredCache>();
            for (int i = 0; i < saves_each; ++i) {
                auto saved = save_account(own, Stored{"a" + std::to_string(t), "r" + std::to_string(i), 5, {}});
                if (!saved) failures[t].push_back(saved.error().message);
            }
        });
    for (auto& thread : threads) thread.join();
    // front() on an empty list would be undefined, but Google Test evaluates the streamed message
    // only when the check fails, and then the list has an entry.
    for (int t = 0; t < threads_count; ++t) EXPECT_TRUE(failures[t].empty()) << t << ": " << failures[t].front();
    clear_stored_cache(client);
    auto stored = load_stored(client);
    ASSERT_TRUE(stored);
    // Whichever thread wrote last, that was its final save: had it been an earlier one, the same
    // thread would have saved again afterwards. So the refresh part is "r24" for any interleaving,
    // while the access part may name any thread.
    EXPECT_EQ(stored->refresh, "r" + std::to_string(saves_each - 1));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(client.account_path.parent_path()))
        names.push_back(entry.path().filename().string());
    // An exact listing of the folder, so a leftover of any name fails the test, not just one that
    // looks like a temporary file.
    EXPECT_EQ(names, std::vector<std::string>{"account.json"});
}

// The save failures shown in three languages; another text (a cause of the sign-in) stays as it is.
TEST_F(StoreFixture, SaveFailuresShowInTheWindowsLanguage) {
    using vantorel_core::Language;
    // A file where the folder should be: the folder cannot be made.
    const std::filesystem::path blocked = client.account_path.parent_path() / "blocked";
    testing_support::write_file(blocked, "x");
    AccountClient elsewhere = client;
    elsewhere.account_path = blocked / "sub" / "account.json";
    // The failed save supplies the message that is then translated, so this test also ties the
    // text save_account produces to the one shown_save_error looks up.
    auto saved = save_account(elsewhere, Stored{"a", "r", 5, {}});
    ASSERT_FALSE(saved.ok());
    const std::pair<Language, std::string> cases[] = {
        {Language::Korean, "account 디렉터리 생성 실패"},
        {Language::English, "Couldn't create the account folder"},
        {Language::Spanish, "No se pudo crear la carpeta de la cuenta"},
    };
    for (const auto& [language, shown] : cases)
        EXPECT_EQ(shown_save_error(saved.error().message, language), shown);
    // Text that is not a known save failure passes through unchanged, which lets a caller hand
    // over any message without sorting it first.
    EXPECT_EQ(shown_save_error("billing disabled", Language::English), "billing disabled");
}

// A token holding a line break, a space, any other control character or a byte outside ASCII, an empty
// access token and one of more than 16 KiB could never be sent as it is (a header refuses a line break, a NUL
// cuts it short, a space splits "Bearer <token>") and would never expire: it is not stored, and the record
// already stored stays.
TEST_F(StoreFixture, TokenThatCannotTravelInAHeaderIsNeverStored) {
    using namespace std::string_literals;
    const std::string before = R"({"access":"old","refresh":"r","expiresAt":5})";
    // The s suffix keeps the bytes after a NUL; as a plain literal "abc\0def" would end at "abc",
    // a valid token. "a\x7f" and "b" are split because a hex escape would otherwise take the b as
    // another digit. The length cases sit one byte above the limit, at 16385, and far above it at
    // 1 MiB, for either token.
    const Stored refused[] = {{"a\nb", "r", 5, {}},        {"a\r", "r", 5, {}},         {"a", "r\nx", 5, {}},
                              {"abc\0def"s, "r", 5, {}},   {"a\tb", "r", 5, {}},        {"a\vb", "r", 5, {}},
                              {"a\x7f" "b", "r", 5, {}},   {"a\x1b[0m", "r", 5, {}},    {"토큰", "r", 5, {}},
                              {"a", "r\0x"s, 5, {}},       {"a", "r\xc3\xa9", 5, {}},  {"", "r", 5, {}},
                              {"a b", "r", 5, {}},          {" a", "r", 5, {}},          {"a", "r s", 5, {}},
                              {std::string(16 * 1024 + 1, 'a'), "r", 5, {}},
                              {"a", std::string(16 * 1024 + 1, 'r'), 5, {}},
                              {std::string(1 << 20, 'a'), "r", 5, {}}};
    for (const Stored& record : refused) {
        // Written anew for every record, so each comparison at the end of the round stands on its
        // own.
        write(before);
        auto saved = save_account(client, record);
        // Cut to 40 characters so that a failure with one of the large tokens does not flood the
        // log.
        ASSERT_FALSE(saved.ok()) << record.access.substr(0, 40) << " / " << record.refresh.substr(0, 40);
        EXPECT_EQ(saved.error().message, "account 토큰 형식 오류(줄바꿈 포함) — 저장하지 않음");
        // The window shows it in its own language.
        EXPECT_EQ(shown_save_error(saved.error().message, vantorel_core::Language::English),
                  "The account token is malformed (it holds a line break) and was not saved");
        EXPECT_EQ(testing_support::read_file(client.account_path), before);
    }
    // A refresh answered with such a token keeps the old record and hands out nothing.
    write(R"({"access":"old","refresh":"r","expiresAt":1})");
    clear_stored_cache(client);
    // These are JSON escapes inside raw strings: the body stays valid JSON and the control
    // characters appear only once it is parsed. The refusal therefore comes from the check on the
    // token and not from a parse error.
    for (const std::string& token :
         {std::string(R"(x\r\ny)"), std::string(R"(abc\u0000def)"), std::string(R"(a\u007fb)"), std::string(),
          std::string("a b"), std::string(1 << 20, 'x')}) {
        server.enqueue(ScriptedResponse::with_body(200, R"({"accessToken":")" + token + R"("})"));
        // The stored expiry of 1 lies before the given time of 100, so every round tries a
        // refresh. The old token is not handed out as a substitute when that refresh brings
        // nothing usable.
        EXPECT_EQ(valid_access_token(client, 100), std::nullopt) << token.substr(0, 40);
        EXPECT_EQ(testing_support::read_file(client.account_path), R"({"access":"old","refresh":"r","expiresAt":1})");
    }
}

// A token is used only while more than 30000 ms remain. At 1000000, an expiry of 1030001 leaves
// 30001 and goes out without a request; 1030000 leaves exactly 30000 and is refreshed.
TEST_F(StoreFixture, RefreshMargin) {
    const std::int64_t now = 1'000'000;
    write(R"({"access":"old","refresh":"r","expiresAt":1030001})");
    EXPECT_EQ(valid_access_token(client, now), "old");
    EXPECT_EQ(server.request_count(), 0u);
    write(R"({"access":"old","refresh":"r","expiresAt":1030000,"userId":"u0"})");
    clear_stored_cache(client);
    // Carries an expiry but no "sub", and the answer has no refreshToken, so the merge with the
    // old record is tested as well.
    std::string fresh = token_with(R"({"exp":2000000000})");
    server.enqueue(ScriptedResponse::with_body(200, R"({"accessToken":")" + fresh + R"("})"));
    EXPECT_EQ(valid_access_token(client, now), fresh);
    EXPECT_EQ(server.requests().at(0).target, "/auth/refresh");
    EXPECT_EQ(server.requests().at(0).body, R"({"refreshToken":"r"})");
    // The refresh may have left its result in the cache; clearing it makes the next check read
    // what reached the disk. The new record keeps "r" and "u0" from the old one and takes its
    // expiry, 2000000000 s, as 2000000000000 ms.
    clear_stored_cache(client);
    EXPECT_EQ(load_stored(client), (Stored{fresh, "r", 2000000000000, "u0"}));
}

// The first answer is a refusal, the second a success without an access token. Both give nothing,
// and the count of two shows that a failed refresh is not remembered: the next call asks again.
TEST_F(StoreFixture, RefusedRefreshLeavesFileAndRetries) {
    const std::string before = R"({"access":"old","refresh":"r","expiresAt":1})";
    write(before);
    server.enqueue(ScriptedResponse::with_body(401, R"({"error":"x"})"));
    server.enqueue(ScriptedResponse::with_body(200, R"({"refreshToken":"r2"})"));
    EXPECT_EQ(valid_access_token(client, 100), std::nullopt);
    EXPECT_EQ(valid_access_token(client, 100), std::nullopt);
    EXPECT_EQ(server.request_count(), 2u);
    EXPECT_EQ(testing_support::read_file(client.account_path), before);
}

// A refusal (4xx) is told apart from a service that did not answer: only the refusal means the tokens are
// no good. Either way the file keeps its record, and a refreshed token that has expired already is no token.
TEST_F(StoreFixture, RefreshOutcomeTellsARefusalFromAServiceThatFailed) {
    const std::string before = R"({"access":"old","refresh":"r","expiresAt":1})";
    // The same moment as an exp of 2000000000 seconds. The "expired" case uses 1999999999, one
    // second earlier, so its new token is already past when it arrives.
    const std::int64_t now = 2'000'000'000'000;
    struct Case {
        const char* name;
        std::function<ScriptedResponse()> answer;
        TokenOutcome outcome;
        std::string reason;
    };
    const Case cases[] = {
        {"401", [] { return ScriptedResponse::with_body(401, R"({"error":"x"})"); }, TokenOutcome::Refused, "HTTP 401"},
        {"403", [] { return ScriptedResponse::with_body(403, "no"); }, TokenOutcome::Refused, "HTTP 403"},
        {"500", [] { return ScriptedResponse::with_body(500, "{}"); }, TokenOutcome::ServiceFailed, "HTTP 500"},
        // A request the service timed out, or had no time for, was not answered: the tokens may be good.
        {"408", [] { return ScriptedResponse::with_body(408, "slow"); }, TokenOutcome::ServiceFailed, "HTTP 408"},
        {"429", [] { return ScriptedResponse::with_body(429, R"({"error":"busy"})"); }, TokenOutcome::ServiceFailed,
         "HTTP 429"},
        {"503 html", [] { return ScriptedResponse::with_body(503, "<html>", "text/html"); },
         TokenOutcome::ServiceFailed, "HTTP 503"},
        {"hang-up", [] { return ScriptedResponse::hang_up(); }, TokenOutcome::ServiceFailed, ""},
        {"not json", [] { return ScriptedResponse::with_body(200, "ok"); }, TokenOutcome::ServiceFailed,
         "the answer is not JSON"},
        {"no token", [] { return ScriptedResponse::with_body(200, "{}"); }, TokenOutcome::ServiceFailed,
         "the answer has no accessToken"},
        {"expired", [] {
             return ScriptedResponse::with_body(200, R"({"accessToken":")" + token_with(R"({"exp":1999999999})") + "\"}");
         }, TokenOutcome::ServiceFailed, "refresh: the new token has expired already"},
    };
    for (const Case& c : cases) {
        write(before);
        clear_stored_cache(client);
        server.enqueue(c.answer());
        const AccessToken answer = access_token(client, now);
        EXPECT_EQ(answer.outcome, c.outcome) << c.name;
        EXPECT_TRUE(answer.token.empty()) << c.name;
        // An empty expected reason means that the text is not fixed, as for a dropped connection;
        // the check after it still demands that some reason is given.
        if (!c.reason.empty()) {
            EXPECT_EQ(answer.reason, c.reason) << c.name;
        }
        EXPECT_FALSE(answer.reason.empty()) << c.name;
        EXPECT_EQ(testing_support::read_file(client.account_path), before) << c.name;
        // After each failure the old record is still there and still due, so a later call can try
        // again.
        EXPECT_EQ(held_access_token(client, now).state, HeldState::Due) << c.name;
    }
    // Nobody listening is a service that did not answer, not a refusal.
    write(before);
    clear_stored_cache(client);
    // The base address stays on this dead port for the rest of the test, so the Valid answer
    // further down cannot have come from the server.
    client.base_url = "http://127.0.0.1:" + std::to_string(testing_support::unused_loopback_port());
    EXPECT_EQ(access_token(client, now).outcome, TokenOutcome::ServiceFailed);
    // A token that serves is held without a request; no file is no account.
    const std::string fresh = token_with(R"({"exp":2100000000})");
    write(R"({"access":")" + fresh + R"(","refresh":"r","expiresAt":2100000000000})");
    clear_stored_cache(client);
    // The token runs out at 2100000000000, far beyond the margin after `now`, so the held token
    // itself is returned along with its state.
    const HeldToken held = held_access_token(client, now);
    EXPECT_EQ(held.state, HeldState::Valid);
    EXPECT_EQ(held.token, fresh);
    std::filesystem::remove(client.account_path);
    clear_stored_cache(client);
    EXPECT_EQ(held_access_token(client, now).state, HeldState::None);
    EXPECT_EQ(access_token(client, now).outcome, TokenOutcome::NoAccount);
}

// With no service address a refresh is impossible, and the stored token is returned although its
// expiry of 1 lies before 100. This differs from a failed refresh, which returns nothing.
TEST_F(StoreFixture, EmptyBaseReturnsDueTokenWithoutRequest) {
    write(R"({"access":"old","refresh":"r","expiresAt":1})");
    client.base_url.clear();
    EXPECT_EQ(valid_access_token(client, 100), "old");
    EXPECT_EQ(server.request_count(), 0u);
}

// Whether the thread `tid` of this process is asleep (blocked on a lock or a wait), as the kernel tells.
bool thread_sleeps(pid_t tid) {
    // The kernel gives one line per thread: the id, the name in parentheses, then a one-letter
    // state. If the thread has ended the file cannot be read, the line stays empty and the answer
    // is false.
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // A thread name may itself contain spaces or parentheses, so the last ')' is what ends it. In
    // "12 (a) b) S 1" the first one would point into the name; from the last, two characters on is
    // the state, 'S' for an interruptible sleep.
    const std::size_t name_end = line.rfind(')');
    return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'S';
}

// The second thread asks while the first one's refresh is on the wire: it waits for that refresh and takes
// its token instead of sending one of its own. The server holds its answer until the second thread is
// seen waiting, so the two always overlap.
TEST_F(StoreFixture, TwoThreadsSendOneRefresh) {
    write(R"({"access":"old","refresh":"r","expiresAt":1})");
    std::string fresh = token_with(R"({"exp":2000000000})");
    std::promise<void> answer;
    // A shared future lets every call of the handler wait on the same signal, so a surplus second
    // request would be held and counted as well, not break the handler.
    std::shared_future<void> answer_may_go = answer.get_future().share();
    server.set_handler([&](const testing_support::RecordedRequest&) {
        answer_may_go.wait();
        return ScriptedResponse::with_body(200, R"({"accessToken":")" + fresh + R"(","refreshToken":"r2"})");
    });
    std::optional<std::string> results[2];
    std::atomic<pid_t> second_thread{0};
    const auto ask = [&](int i) {
        // /proc lists threads by kernel id, which std::thread does not offer, so the thread
        // reports its own before it asks for the token. Zero means it has not got that far.
        if (i == 1) second_thread = static_cast<pid_t>(::syscall(SYS_gettid));
        // Each thread has a client of its own and shares only the path and the address, so the
        // single refresh cannot be due to a shared client object.
        AccountClient own;
        own.account_path = client.account_path;
        own.base_url = client.base_url;
        results[i] = valid_access_token(own, 100);
    };
    std::thread first(ask, 0);
    // The second thread starts only once the first one's request has arrived; otherwise either
    // could be the sender and the overlap would be left to chance.
    ASSERT_TRUE(server.wait_for_requests(1, std::chrono::seconds(60)));
    std::thread second(ask, 1);
    bool second_waits = false;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !second_waits && std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        second_waits = second_thread != 0 && thread_sleeps(second_thread);
    }
    // Released whether or not the second thread was seen asleep, since the joins below would
    // otherwise hang. The observation is checked afterwards.
    answer.set_value();
    first.join();
    second.join();
    EXPECT_TRUE(second_waits);
    EXPECT_EQ(server.request_count(), 1u);
    EXPECT_EQ(results[0], fresh);
    EXPECT_EQ(results[1], fresh);
}

// Three callers find the token due while the service hangs: one refresh goes out and the others wait for
// it; a caller's stop ends only its own wait, at once, and the refresh still serves the ones that stay.
TEST_F(StoreFixture, CallersWaitingForAHangingRefreshShareItAndEachStopEndsOnlyItsWait) {
    write(R"({"access":"old","refresh":"r","expiresAt":1})");
    const std::string fresh = token_with(R"({"exp":2000000000})");
    std::promise<void> answer;
    std::shared_future<void> answer_may_go = answer.get_future().share();
    server.set_handler([&](const testing_support::RecordedRequest&) {
        answer_may_go.wait();
        return ScriptedResponse::with_body(200, R"({"accessToken":")" + fresh + R"("})");
    });
    constexpr int kCallers = 3;
    AccessToken results[kCallers];
    // The flags are atomic because the test and the callers use them at the same time.
    // `returned_at` is not: each entry is written by its own thread and read after that thread is
    // joined.
    std::atomic<bool> stop[kCallers] = {};
    std::atomic<bool> returned[kCallers] = {};
    std::atomic<pid_t> threads[kCallers] = {};
    std::chrono::steady_clock::time_point returned_at[kCallers];
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i)
        callers.emplace_back([&, i] {
            threads[i] = static_cast<pid_t>(::syscall(SYS_gettid));
            AccountClient own;
            own.account_path = client.account_path;
            own.base_url = client.base_url;
            // The wait has no time limit, so only the token's arrival or this caller's own stop
            // flag can end it.
            results[i] = access_token(own, 100, {std::chrono::steady_clock::time_point::max(), [&, i] { return stop[i].load(); }});
            returned_at[i] = std::chrono::steady_clock::now();
            returned[i] = true;
        });
    // Shows that a refresh is on the wire; which caller set it off is left open, and the test must
    // hold for any of them.
    ASSERT_TRUE(server.wait_for_requests(1, std::chrono::seconds(60)));
    bool all_wait = false;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !all_wait && std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Starts from true on each pass, so all three have to be seen asleep in the same pass and
        // not one after another.
        all_wait = true;
        for (int i = 0; i < kCallers; ++i) all_wait = all_wait && threads[i] != 0 && thread_sleeps(threads[i]);
    }
    EXPECT_TRUE(all_wait);
    // Taken before the flag is set, so the measured time covers everything from the stop to the
    // return. The bound of 1500 ms leaves room for a slow machine.
    const auto stopped_at = std::chrono::steady_clock::now();
    stop[0] = true;
    callers[0].join();
    EXPECT_LT(returned_at[0] - stopped_at, std::chrono::milliseconds(1500));
    EXPECT_EQ(results[0].outcome, TokenOutcome::Stopped);
    // Checked before the answer is released: caller 0's stop must neither wake the others nor end
    // the refresh they wait for, even if it was caller 0 that began it.
    EXPECT_FALSE(returned[1] || returned[2]);
    answer.set_value();
    for (int i = 1; i < kCallers; ++i) {
        callers[i].join();
        EXPECT_EQ(results[i].outcome, TokenOutcome::Token) << i;
        EXPECT_EQ(results[i].token, fresh) << i;
    }
    EXPECT_EQ(server.request_count(), 1u);
}

// Replaces the parts of a sign-in that would wait or leave the process, while the requests and the
// account file stay real.
struct SignInFixture : StoreFixture {
    std::shared_ptr<SignInSlot> slot = std::make_shared<SignInSlot>();
    std::vector<std::int64_t> sleeps;
    std::vector<std::string> opened;
    int waits = 0;
    SignInServices services() {
        // The callbacks refer to the fixture through `this`, so the result must not outlive it.
        // make_client copies the client when it is called, which means a test may change base_url
        // between runs. The sleep only notes the seconds and returns at once.
        SignInServices s;
        s.make_client = [this] { return client; };
        s.sleep = [this](std::chrono::seconds d) { sleeps.push_back(d.count()); };
        s.open_browser = [this](std::string_view url) { opened.emplace_back(url); };
        return s;
    }
    // Sets the slot up as a started sign-in and then runs it to its end on the calling thread, so
    // the returned copy is the final state and needs no waiting.
    SignInState run() {
        slot->state.status = "starting";
        slot->state.running = true;
        device_code_sign_in(slot, services());
        return slot->state;
    }
};

// A status that is not a string, here 7, is treated like "pending" and polling goes on. There is a
// wait before each of the three polls, the first included, hence three entries of 2 seconds.
TEST_F(SignInFixture, ApprovedAfterPendingPolls) {
    std::string access = token_with(R"({"sub":"u9","exp":2000000000})");
    server.enqueue(ScriptedResponse::with_body(
        200, R"({"deviceCode":"D","userCode":"AB-CD","verifyUrl":"https://v.example/x","intervalSec":2})"));
    server.enqueue(ScriptedResponse::with_body(200, R"({"status":"pending"})"));
    server.enqueue(ScriptedResponse::with_body(200, R"({"status":7})"));
    server.enqueue(ScriptedResponse::with_body(200, R"({"status":"approved","accessToken":")" + access + R"("})"));
    SignInState state = run();
    EXPECT_EQ(state.status, "approved");
    EXPECT_FALSE(state.running);
    EXPECT_EQ(state.user_code, "AB-CD");
    EXPECT_EQ(opened, std::vector<std::string>{"https://v.example/x"});
    EXPECT_EQ(sleeps, (std::vector<std::int64_t>{2, 2, 2}));
    EXPECT_EQ(server.requests().at(1).body, R"({"deviceCode":"D"})");
    // The approval has no refreshToken, so an empty one is stored; the user id and the expiry come
    // from the token's own claims.
    EXPECT_EQ(load_stored(client), (Stored{access, "", 2000000000000, "u9"}));
}

// Whole numbers from zero up are taken, with 0 raised to 1 so that polling cannot spin. A negative
// number, a string, null, or a number written as 5.0 or 1e1 falls back to 3 seconds.
TEST_F(SignInFixture, PollIntervals) {
    struct Case { std::string value; std::int64_t seconds; } cases[] = {
        {"0", 1}, {"10", 10}, {"-1", 3}, {"\"4\"", 3}, {"5.0", 3}, {"1e1", 3}, {"null", 3},
    };
    for (const auto& c : cases) {
        // The fixture lives through all the cases, so the waits of the previous one must go. The
        // denial comes at the first poll and leaves exactly one wait to compare.
        sleeps.clear();
        server.enqueue(ScriptedResponse::with_body(200, R"({"deviceCode":"D","userCode":"U","intervalSec":)" + c.value + "}"));
        server.enqueue(ScriptedResponse::with_body(200, R"({"status":"denied"})"));
        EXPECT_EQ(run().message, "denied");
        EXPECT_EQ(sleeps, std::vector<std::int64_t>{c.seconds}) << c.value;
    }
}

// `failure` names the stage, `cause` the kind of problem, and `message` holds detail such as the
// status code, or stays empty when the cause says enough. A status like "expired" is passed on as
// text.
TEST_F(SignInFixture, FailureMessages) {
    struct Case {
        std::vector<ScriptedResponse> answers;
        SignInFailure failure;
        SignInCause cause;
        std::string message;
    } cases[] = {
        {{ScriptedResponse::with_body(500, "{}")}, SignInFailure::Start, SignInCause::RequestFailed, "HTTP 500"},
        {{ScriptedResponse::with_body(200, "not json")}, SignInFailure::Start, SignInCause::AnswerUnreadable, ""},
        {{ScriptedResponse::with_body(200, R"({"deviceCode":5})")}, SignInFailure::Start, SignInCause::NoDeviceCode, ""},
        // A start answer without a code to enter is an error, not a wait for ever behind "issuing code…".
        {{ScriptedResponse::with_body(200, R"({"deviceCode":"D"})")}, SignInFailure::Start, SignInCause::NoUserCode, ""},
        {{ScriptedResponse::with_body(200, R"({"deviceCode":"D","userCode":""})")}, SignInFailure::Start,
         SignInCause::NoUserCode, ""},
        {{ScriptedResponse::with_body(200, R"({"deviceCode":"D","userCode":"U"})"), ScriptedResponse::with_body(200, R"({"status":"expired"})")},
         SignInFailure::Approval, SignInCause::Text, "expired"},
        {{ScriptedResponse::with_body(200, R"({"deviceCode":"D","userCode":"U"})"), ScriptedResponse::with_body(503, "")},
         SignInFailure::Poll, SignInCause::RequestFailed, "HTTP 503"},
        {{ScriptedResponse::with_body(200, R"({"deviceCode":"D","userCode":"U"})"),
          ScriptedResponse::with_body(200, R"({"status":"approved"})")},
         SignInFailure::Poll, SignInCause::NoAccessToken, ""},
    };
    for (auto& c : cases) {
        // Each case queues just the answers its run will use; one left over would be served to the
        // next case as its start answer.
        for (auto& a : c.answers) server.enqueue(a);
        SignInState state = run();
        EXPECT_EQ(state.status, "failed");
        EXPECT_FALSE(state.running);
        EXPECT_EQ(state.failure, c.failure) << c.message;
        EXPECT_EQ(state.cause, c.cause) << c.message;
        EXPECT_EQ(state.message, c.message);
    }
    // Checked once after all the cases: none of the failures may have created an account file.
    EXPECT_FALSE(std::filesystem::exists(client.account_path));
}

// A cancel while polling (here: during a wait between polls) ends the sign-in: no more polls, nothing stored
// even when the service approves, and the slot stays as the cancel left it.
TEST_F(SignInFixture, ACancelWhilePollingEndsTheSignIn) {
    std::string access = token_with(R"({"sub":"u9","exp":2000000000})");
    server.enqueue(ScriptedResponse::with_body(200, R"({"deviceCode":"D","userCode":"AB-CD","intervalSec":2})"));
    server.enqueue(ScriptedResponse::with_body(200, R"({"status":"pending"})"));
    server.enqueue(ScriptedResponse::with_body(200, R"({"status":"approved","accessToken":")" + access + R"("})"));
    SignInServices s = services();
    s.sleep = [this](std::chrono::seconds) {
        // Every wait comes before a poll, so the first lets the "pending" poll through and the
        // second cancels just ahead of the poll that would have been approved.
        if (++waits == 2) cancel_sign_in(*slot);
    };
    slot->state.status = "starting";
    slot->state.running = true;
    device_code_sign_in(slot, s);
    EXPECT_EQ(server.request_count(), 2u);  // the start and one poll; the cancel came before the second
    // The empty status is what the cancel set. The sign-in, returning from its wait, must not
    // replace it with an outcome of its own.
    EXPECT_EQ(slot->state.status, "");
    EXPECT_FALSE(slot->state.running);
    EXPECT_FALSE(std::filesystem::exists(client.account_path));
}

TEST_F(SignInFixture, ApprovedTokenWithALineBreakFailsTheSignInAndKeepsTheOldRecord) {
    const std::string before = R"({"access":"old","refresh":"r","expiresAt":5})";
    write(before);
    for (const char* token : {R"(a\nb)", R"(a\r)", R"(abc\u0000def)", R"(a\tb)", R"(a\u000bb)", R"(a\u007fb)",
                              R"(\u00e9)"}) {
        server.enqueue(ScriptedResponse::with_body(200, R"({"deviceCode":"D","userCode":"U"})"));
        server.enqueue(ScriptedResponse::with_body(200, std::string(R"({"status":"approved","accessToken":")") +
                                                            token + R"("})"));
        SignInState state = run();
        EXPECT_EQ(state.status, "failed") << token;
        // The service did approve, but a token that cannot be stored makes the sign-in fail at the
        // poll stage, with the message from the save passed on.
        EXPECT_EQ(state.failure, SignInFailure::Poll) << token;
        EXPECT_EQ(state.message, "account 토큰 형식 오류(줄바꿈 포함) — 저장하지 않음") << token;
        EXPECT_EQ(testing_support::read_file(client.account_path), before);
    }
}

// With an empty base the sign-in ends before any request. In the second part the address to open
// is a file: one; it is kept from the browser, and a poll answer is queued because the sign-in
// goes on without it.
TEST_F(SignInFixture, EmptyBaseSendsNothingAndOnlyWebAddressesOpen) {
    client.base_url.clear();
    EXPECT_EQ(run().message, "billing disabled");
    EXPECT_EQ(server.request_count(), 0u);
    client.base_url = server.url();
    server.enqueue(ScriptedResponse::with_body(200, R"({"deviceCode":"D","userCode":"U","verifyUrl":"file:///etc/passwd"})"));
    server.enqueue(ScriptedResponse::with_body(200, R"({"status":"denied"})"));
    run();
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace account_client
