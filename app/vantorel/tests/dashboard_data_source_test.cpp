/*
 * Checks the dashboard's data source from end to end: the secrets file in the project folder picks
 * a project, one GET goes to its admin API for a thirty-day window, and the JSON answer becomes
 * six cards. Failures come back in the message field of DashboardData, not as exceptions, with the
 * project's name kept. Most tests write a secrets file into a fresh temporary project, fetch from
 * a local HTTP server and then look at both the result and the requests that the server recorded.
 * The day and the deadline are passed in, so the dates in the addresses are fixed.
 */
#include "dashboard/data_source.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <limits>

#include "platform/net/resolve.hpp"
#include "testing/http_server.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel::dashboard {
namespace {

using namespace std::chrono_literals;
using std::chrono::year_month_day;
using testing_support::HttpServer;
using testing_support::RecordedRequest;
using testing_support::ScriptedResponse;
using testing_support::TempDir;

// Says that the dashboard is not set up yet; expected when the file yields no project to ask.
constexpr const char* not_configured = "아직 대시보드가 설정되지 않았어요.";
// Says that just the admin token is needed; expected when a project was chosen but its token is
// blank, absent or a placeholder. Both texts come with the not_configured flag, unlike a failed
// request.
constexpr const char* token_missing = "관리자 토큰만 넣으면 바로 켜져요.";

// The day is captured by value, so the options may be copied and used after this call returns. The
// language is fixed because the tests compare whole Korean titles and messages.
DashboardFetchOptions on(year_month_day today, std::chrono::milliseconds deadline = 30s) {
    // The records' texts in Korean, the language they are first written in.
    return DashboardFetchOptions{[today] { return today; }, deadline, vantorel_core::Language::Korean};
}

// The window counts today as its thirtieth day: 15 days of December and 15 of November make it
// start on 2026-11-16.
const DashboardFetchOptions december = on(std::chrono::year{2026} / 12 / 15);

// Creating a folder that exists already is no error, so a test may call this again to replace the
// file, as the fixture does for each of its fetches.
void write_secrets(const TempDir& project, const std::string& text) {
    std::filesystem::create_directories(project / ".vantorel");
    testing_support::write_file(project / ".vantorel" / "dashboard.local.toml", text);
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the pattern is
    // not replaced again. The pattern must not be empty, since an empty one is found at every
    // position and the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The closing line feed lets tables be put one after another to make a file with several projects.
// Values are quoted but not escaped.
std::string project_table(const std::string& name, const std::string& url, const std::string& token) {
    return "[[project]]\nname = \"" + name + "\"\nadmin_url = \"" + url + "\"\ntoken = \"" + token + "\"\n";
}

TEST(DashboardSecretsFile, LineRulesChooseTheProjectAndTheToken) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // "{url}" stands for the fake admin API; none: no file at all
        const char* project;              // the record's name
        const char* message;              // nullptr: the fetch succeeded
        bool not_configured;
        const char* bearer;  // the Authorization header the API saw; nullptr: no request was made
    };
    // A project without an address is passed over, but one with an address and no usable token
    // ends the search, even if a later project is complete. A # starts a comment outside quotes
    // only, and within a project the last assignment of a key counts.
    const std::vector<Case> cases = {
        {"no file", std::nullopt, "", not_configured, true, nullptr},
        {"empty file", "", "", not_configured, true, nullptr},
        {"commented-out header",
         "#[[project]]\n# name = \"Shop\"\n# admin_url = \"{url}\"\n# token = \"sk-live\"\n", "",
         not_configured, true, nullptr},
        {"assignments before any project", "name = \"Shop\"\nadmin_url = \"{url}\"\ntoken = \"t\"\n", "",
         not_configured, true, nullptr},
        {"quoted name keeps its #",
         "[[project]]\nname = \"Shop # one\" # trailing\nadmin_url = \"{url}\"\ntoken = t1\n", "Shop # one",
         nullptr, false, "Bearer t1"},
        {"unquoted name is cut at #", "[[project]]\nname = Shop # one\nadmin_url = {url}\ntoken = t1\n",
         "Shop", nullptr, false, "Bearer t1"},
        {"trailing slashes and CRLF lines",
         "[[project]]\r\nname = \"Shop\"\r\nadmin_url = \"{url}///\"\r\ntoken = \"t2\"", "Shop", nullptr,
         false, "Bearer t2"},
        {"placeholder in Korean", project_table("Shop", "{url}", "여기에 토큰"), "Shop", token_missing, true,
         nullptr},
        {"placeholder in any case", project_table("Shop", "{url}", "sk-YoUr-TOKEN"), "Shop", token_missing,
         true, nullptr},
        {"blank token", project_table("Shop", "{url}", "   "), "Shop", token_missing, true, nullptr},
        {"no token line", "[[project]]\nname = \"Shop\"\nadmin_url = \"{url}\"\n", "Shop", token_missing,
         true, nullptr},
        {"other table inside a project",
         "[[project]]\nname = \"Shop\"\nadmin_url = \"{url}\"\n[extra]\ntoken = \"t3\"\n", "Shop", nullptr,
         false, "Bearer t3"},
        {"the last assignment wins",
         "[[project]]\nname = \"Old\"\nname = \"New\"\nadmin_url = \"{url}\"\ntoken = \"a\"\ntoken = \"b\"\n",
         "New", nullptr, false, "Bearer b"},
        {"two usable projects: the first",
         project_table("First", "{url}", "t-first") + project_table("Second", "{url}", "t-second"), "First",
         nullptr, false, "Bearer t-first"},
        {"first project without a token stops there",
         project_table("First", "{url}", "") + project_table("Second", "{url}", "t-second"), "First",
         token_missing, true, nullptr},
        {"a project without an address is passed over",
         "[[project]]\nname = \"NoUrl\"\ntoken = \"x\"\n" + project_table("Second", "{url}", "t-second"),
         "Second", nullptr, false, "Bearer t-second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case starts with an empty request log, so the counts below belong
        // to this case alone.
        HttpServer api;
        api.set_handler([](const RecordedRequest&) { return ScriptedResponse::with_body(200, "{}"); });
        TempDir project;
        // Without a text not even the .vantorel folder is made, which sets "no file" apart from
        // "empty file".
        if (c.file)
            write_secrets(project, replace_all(*c.file, "{url}", api.url()));
        DashboardData data = fetch_dashboard_metrics(project.path(), december);
        EXPECT_EQ(data.name, c.project);
        EXPECT_EQ(data.message, c.message ? std::optional<std::string>(c.message) : std::nullopt);
        EXPECT_EQ(data.not_configured, c.not_configured);
        // It is all or nothing: a result with a message has no cards, and one without has all six.
        EXPECT_EQ(data.cards.size(), c.message ? 0u : 6u);
        auto requests = api.requests();
        // A case without a bearer must end before the network is touched, so there is no request
        // left to look at.
        if (!c.bearer) {
            EXPECT_TRUE(requests.empty());
            continue;
        }
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "GET");
        // The same path is expected for every address, so the "{url}///" case also shows that the
        // trailing slashes are cut before the path is added.
        EXPECT_EQ(requests[0].target, "/admin/revenue-analytics?startDate=2026-11-16&endDate=2026-12-15");
        EXPECT_EQ(requests[0].header("Authorization"), c.bearer);
    }
}

TEST(DashboardSecretsFile, ReadsProjectsInFileOrder) {
    // An assignment before the first header is ignored, and a header followed at once by another
    // still makes a project with empty fields. One quote is taken from each end of a value, so
    // three quotes leave one.
    EXPECT_EQ(parse_dashboard_projects(
                  "x = 1\n[[project]]\nname=\"a\"\n[[project]]\n[[project]]\nadmin_url = \"\"\"\n"),
              (std::vector<DashboardProject>{{"a", "", ""}, {"", "", ""}, {"", "\"", ""}}));
    // A value with only an opening quote keeps it; inner spaces of a quoted value stay.
    EXPECT_EQ(parse_dashboard_projects("[[project]]\nname = \"open\ntoken = \"  spaced  \"\n"),
              (std::vector<DashboardProject>{{"\"open", "", "  spaced  "}}));
}

TEST(DashboardRequest, AddressCoversThirtyDaysEndingToday) {
    struct Case {
        year_month_day today;
        const char* url;
    } cases[] = {
        {std::chrono::year{2025} / 3 / 1,
         "http://h/admin/revenue-analytics?startDate=2025-01-31&endDate=2025-03-01"},
        {std::chrono::year{2024} / 3 / 1,
         "http://h/admin/revenue-analytics?startDate=2024-02-01&endDate=2024-03-01"},
        {std::chrono::year{2027} / 1 / 5,
         "http://h/admin/revenue-analytics?startDate=2026-12-07&endDate=2027-01-05"},
    };
    // The start is 29 days before today, across months of different length: from 1 March that is
    // 31 January in 2025, but 1 February in the leap year 2024. The two slashes after the host
    // must not reach the path.
    for (const auto& c : cases)
        EXPECT_EQ(revenue_analytics_url("http://h//", c.today), c.url);
}

// Gives each test its own server and project folder with one complete project, so a test has to
// state just the answer of the API. The address is written with a trailing slash, and the requests
// still have to show a single one.
class DashboardApi : public testing::Test {
  protected:
    // Fetches with the fake API answering `answer`, on 1 March of a non-leap year.
    DashboardData fetch(ScriptedResponse answer) {
        // The answer has to be queued before the fetch, which sends its request and waits for the
        // reply within this call.
        api_.enqueue(std::move(answer));
        return fetch_configured();
    }
    DashboardData fetch_configured(std::chrono::milliseconds deadline = 30s) {
        write_secrets(project_, project_table("Shop", api_.url("/"), "sk-live-1"));
        return fetch_dashboard_metrics(project_.path(), on(std::chrono::year{2025} / 3 / 1, deadline));
    }

    HttpServer api_;
    TempDir project_;
};

TEST_F(DashboardApi, SendsOneGetWithTheDatesAndTheBearerToken) {
    DashboardData data = fetch(ScriptedResponse::with_body(200, "{}"));
    ASSERT_FALSE(data.message) << *data.message;
    auto requests = api_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/admin/revenue-analytics?startDate=2025-01-31&endDate=2025-03-01");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer sk-live-1");
}

// Builds a valid array of 3 * count + 1 bytes; a count of 3 gives "[[],[],[]]". It is small as
// text but costs far more once parsed, since each pair of brackets becomes a value of its own.
std::string many_empty_arrays(std::size_t count) {
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) text += i ? ",[]" : "[]";
    return text + "]";
}

TEST_F(DashboardApi, FailuresBecomeTheWarningMessage) {
    struct Case {
        const char* name;
        ScriptedResponse answer;
        const char* message_prefix;
    };
    // Every failure starts with the same words. A bad status is named by its number and the body
    // is not quoted, while a body that is no single JSON object is reported as unreadable even
    // with status 200.
    const std::vector<Case> cases = {
        {"unauthorized", ScriptedResponse::with_body(401, "{\"error\":\"no\"}"), "admin API 오류: HTTP 401"},
        {"server error", ScriptedResponse::with_body(503, "{}"), "admin API 오류: HTTP 503"},
        {"not JSON", ScriptedResponse::with_body(200, "<html>oops</html>", "text/html"),
         "admin API 오류: Failed to read JSON: "},
        {"text after the value", ScriptedResponse::with_body(200, "{} {}"),
         "admin API 오류: Failed to read JSON: "},
        {"empty body", ScriptedResponse::with_body(200, ""), "admin API 오류: Failed to read JSON: "},
        {"an array", ScriptedResponse::with_body(200, "[1, 2]"), "admin API 오류: Failed to read JSON: "},
        {"a string", ScriptedResponse::with_body(200, "\"mrr\""), "admin API 오류: Failed to read JSON: "},
        // Three mebibytes of empty arrays would take some sixty in memory.
        {"tiny values", ScriptedResponse::with_body(200, many_empty_arrays(std::size_t{1} << 20)),
         "admin API 오류: Failed to read JSON: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DashboardData data = fetch(c.answer);
        EXPECT_EQ(data.name, "Shop");
        EXPECT_TRUE(data.cards.empty());
        // A failed request is not a missing setup: the project and its token were found, so the
        // flag stays off.
        EXPECT_FALSE(data.not_configured);
        ASSERT_TRUE(data.message);
        // rfind with position 0 can match at the very start only, which makes it a test for a
        // prefix.
        EXPECT_EQ(data.message->rfind(c.message_prefix, 0), 0u) << *data.message;
        // Status messages must match in full. The JSON ones end in the parser's own words, so it
        // is enough that something follows the prefix.
        if (std::string(c.message_prefix).find("HTTP") != std::string::npos)
            EXPECT_EQ(*data.message, c.message_prefix);
        else
            EXPECT_GT(data.message->size(), std::string(c.message_prefix).size())
                << "the reader's description";
    }
}

TEST_F(DashboardApi, ABodyCutShortIsANetworkError) {
    // The status and the first bytes arrive, then the connection ends within the body. This must
    // be told apart from a complete body with broken JSON, so the message has to name the address
    // and a network error.
    DashboardData data =
        fetch(ScriptedResponse::streamed(200, "application/json").chunk("{\"mrr\":").close_abruptly());
    ASSERT_TRUE(data.message);
    const std::string expected =
        "admin API 오류: " + api_.url("/") +
        "admin/revenue-analytics?startDate=2025-01-31&endDate=2025-03-01: Network Error: ";
    EXPECT_EQ(data.message->rfind(expected, 0), 0u) << *data.message;
}

// A flat copy of a card, so that cards of different shapes can be compared as one list. A field
// that a shape does not have stays empty.
struct CardView {
    std::string kind, title, value;
    std::vector<double> series;
    std::optional<std::string> note;
    bool operator==(const CardView&) const = default;
};

// Lets a failed comparison print the cards in readable form.
std::ostream& operator<<(std::ostream& out, const CardView& card) {
    out << card.kind << " " << card.title << " = " << card.value << " [";
    for (double v : card.series)
        out << v << " ";
    return out << "] " << card.note.value_or("(no note)");
}

std::vector<CardView> view(const std::vector<DashboardCard>& cards) {
    std::vector<CardView> out;
    for (const DashboardCard& card : cards) {
        // Line and bars cards are read from their own structs. Any other shape is taken as a plain
        // figure through title() and value(), so a new shape would show up here as "figure".
        if (const auto* line = std::get_if<DashboardCard::Line>(&card.shape))
            out.push_back({"line", line->title, line->value, line->series, line->note});
        else if (const auto* bars = std::get_if<DashboardCard::Bars>(&card.shape))
            out.push_back({"bars", bars->title, bars->value, bars->series, std::nullopt});
        else
            out.push_back({"figure", card.title(), card.value(), {}, std::nullopt});
    }
    return out;
}

TEST_F(DashboardApi, AnEmptyObjectGivesZerosAndDashes) {
    DashboardData data = fetch(ScriptedResponse::with_body(200, "{}"));
    // The cards are compared with themselves here, so this line checks the name, the message and
    // the flag; the next one checks the cards.
    EXPECT_EQ(data, (DashboardData{"Shop", data.cards, std::nullopt, false}));
    // Sums and money without data read as zero, while a count that the answer does not give
    // becomes a dash, so that an unknown number is not shown as 0.
    EXPECT_EQ(view(data.cards), (std::vector<CardView>{
                                    {"line", "MRR", "$0", {}, "Est."},
                                    {"line", "매출(30일)", "$0", {}, std::nullopt},
                                    {"figure", "활성 구독", "—", {}, std::nullopt},
                                    {"bars", "신규 구독(30일)", "0", {}, std::nullopt},
                                    {"figure", "결제 건수(30일)", "—", {}, std::nullopt},
                                    {"figure", "오늘 구독자", "—", {}, std::nullopt},
                                }));
}

TEST_F(DashboardApi, AFullAnswerGivesTheSixCards) {
    // Money comes in hundredths: 150 is 1.50 and shows as $2, and -250 is -2.50 and shows as $-3,
    // since halves round away from zero. The series keep their fractions, and a day without
    // revenue counts as 0. New subscriptions are added before rounding: 2 + 1.6 = 3.6 gives 4.
    const char* answer = R"({
        "mrr": 150, "totalRevenue": -250, "dataSource": "stripe",
        "activeSubscriptionsCount": 1204.5, "totalPaymentsCount": 1877,
        "todaySummary": {"subscribers": 12345.4},
        "dailyRevenue": [{"revenue": 250, "newSubscriptions": 2}, {"newSubscriptions": 1.6}]
    })";
    DashboardData data = fetch(ScriptedResponse::with_body(200, answer));
    ASSERT_FALSE(data.message) << *data.message;
    EXPECT_EQ(view(data.cards), (std::vector<CardView>{
                                    {"line", "MRR", "$2", {2.5, 0}, "Stripe"},
                                    {"line", "매출(30일)", "$-3", {2.5, 0}, std::nullopt},
                                    {"figure", "활성 구독", "1,205", {}, std::nullopt},
                                    {"bars", "신규 구독(30일)", "4", {2, 1.6}, std::nullopt},
                                    {"figure", "결제 건수(30일)", "1,877", {}, std::nullopt},
                                    {"figure", "오늘 구독자", "12,345", {}, std::nullopt},
                                }));
}

// A field of the wrong type is treated as if it were absent, so one bad field does not spoil the
// other cards. A bad entry in dailyRevenue still keeps its place as a 0, so the days do not shift.
// The source name is compared exactly: "Stripe" with a capital gives the note "Est.".
TEST(DashboardCards, MistypedAnswersGiveZerosNotFailures) {
    using Json = vantorel_core::Json;
    struct Case {
        const char* answer;
        const char* mrr;
        const char* active;
        const char* today;
        std::vector<double> revenue;
        const char* note;
    } cases[] = {
        {R"([1, 2])", "$0", "—", "—", {}, "Est."},
        {R"({"mrr": "150", "activeSubscriptionsCount": null, "todaySummary": 5, "dataSource": "Stripe"})",
         "$0",
         "—",
         "—",
         {},
         "Est."},
        {R"({"dailyRevenue": [5, {"revenue": "9"}, {"revenue": 1e2}], "todaySummary": {"subscribers": "3"}})",
         "$0",
         "—",
         "—",
         {0, 0, 1},
         "Est."},
        {R"({"dailyRevenue": {"revenue": 100}, "mrr": 123456789, "activeSubscriptionsCount": 1e30})",
         "$1,234,568",
         "9,223,372,036,854,775,807",
         "—",
         {},
         "Est."},
        {R"({"mrr": -1e30, "activeSubscriptionsCount": -0.5})",
         "$-9,223,372,036,854,775,808",
         "-1",
         "—",
         {},
         "Est."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        auto cards = view(dashboard_cards_from(Json::parse(c.answer), vantorel_core::Language::Korean));
        // The checks below read cards by position, so a short list has to stop the test here.
        ASSERT_EQ(cards.size(), 6u);
        // Values beyond the 64-bit range stop at its ends: 1e30 shows the largest number and -1e30
        // the smallest. 123456789 is 1234567.89 in whole units and shows as $1,234,568.
        EXPECT_EQ(cards[0].value, c.mrr);
        EXPECT_EQ(cards[0].series, c.revenue);
        EXPECT_EQ(cards[0].note, c.note);
        EXPECT_EQ(cards[2].value, c.active);
        EXPECT_EQ(cards[5].value, c.today);
    }
}

TEST(DashboardCards, GroupsThousandsAndDashesWhatIsNoNumber) {
    struct Case {
        std::int64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {-1000, "-1,000"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    // The smallest 64-bit number is in the table because it has no positive counterpart: negating
    // it to group its digits would overflow.
    for (const auto& c : cases)
        EXPECT_EQ(group_thousands(c.value), c.text) << c.value;

    // Halves round away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3. The value of
    // "d" is the largest unsigned 64-bit number, which must stop at the signed limit and not wrap
    // to -1. A root that is no object gives a dash like a missing key.
    const auto object =
        vantorel_core::Json::parse(R"({"a": 2.5, "b": -2.5, "c": "7", "d": 18446744073709551615})");
    EXPECT_EQ(count_or_dash(object, "a"), "3");
    EXPECT_EQ(count_or_dash(object, "b"), "-3");
    EXPECT_EQ(count_or_dash(object, "c"), "—");
    EXPECT_EQ(count_or_dash(object, "d"), "9,223,372,036,854,775,807");
    EXPECT_EQ(count_or_dash(object, "missing"), "—");
    EXPECT_EQ(count_or_dash(vantorel_core::Json::parse("[1]"), "a"), "—");
}

TEST(DashboardRequest, FollowsFiveRedirectsAndRefusesTheSixth) {
    for (int hops : {5, 6}) {
        SCOPED_TRACE(hops);
        HttpServer api;
        std::atomic<int> served{0};
        api.set_handler([&](const RecordedRequest&) {
            // The counter is raised before the Location is built, so the first answer points to
            // /moved/1. With five hops the sixth request gets the 200; with six, the sixth request
            // is answered by one more redirect.
            if (served++ < hops)
                return ScriptedResponse::with_body(302, "").header("Location",
                                                                   "/moved/" + std::to_string(served.load()));
            return ScriptedResponse::with_body(200, R"({"mrr": 100000})");
        });
        TempDir project;
        write_secrets(project, project_table("Shop", api.url(), "sk-live-1"));
        DashboardData data = fetch_dashboard_metrics(project.path(), december);
        if (hops == 5) {
            ASSERT_FALSE(data.message) << *data.message;
            EXPECT_EQ(data.cards[0].value(), "$1,000");
            // Five redirects and the final answer make six requests.
            EXPECT_EQ(api.request_count(), 6u);
        } else {
            ASSERT_TRUE(data.message);
            // The message names the address that was asked for first, not the last one redirected
            // to.
            const std::string expected = "admin API 오류: " + api.url() +
                                         "/admin/revenue-analytics?startDate=2026-11-16&endDate=2026-12-15: "
                                         "Too Many Redirects: ";
            EXPECT_EQ(data.message->rfind(expected, 0), 0u) << *data.message;
        }
    }
}

TEST(DashboardTransport, AClosedPortIsAConnectionFailureWithinTheDeadline) {
    TempDir project;
    // Nothing listens on this port, so the connection itself fails and no HTTP answer is involved.
    const std::string base = "http://127.0.0.1:" + std::to_string(testing_support::unused_loopback_port());
    write_secrets(project, project_table("Shop", base, "sk-live-1"));
    auto started = std::chrono::steady_clock::now();
    DashboardData data = fetch_dashboard_metrics(project.path(), on(std::chrono::year{2025} / 3 / 1, 2s));
    // The bound is far above the two-second deadline, so a slow machine does not fail the test but
    // a hanging connection does.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    EXPECT_EQ(data.name, "Shop");
    EXPECT_FALSE(data.not_configured);
    ASSERT_TRUE(data.message);
    const std::string expected =
        "admin API 오류: " + base +
        "/admin/revenue-analytics?startDate=2025-01-31&endDate=2025-03-01: Connection Failed: ";
    EXPECT_EQ(data.message->rfind(expected, 0), 0u) << *data.message;
}

// An address without its scheme is refused as a bad address and nothing is sent: the token never goes out
// over plain http on a guess.
TEST(DashboardTransport, UnusableAddressesHaveTheirKinds) {
    HttpServer api;
    const std::string scheme_less = "127.0.0.1:" + std::to_string(api.port()) + "/admin";
    struct Case {
        std::string admin_url;
        const char* kind;
    } cases[] = {
        {"ftp://127.0.0.1/files", ": Unknown Scheme: "},
        {"http://[::1/admin", ": Bad URL: "},
        {"admin.example/api", ": Bad URL: "},
        {scheme_less, ": Bad URL: "},
    };
    for (const auto& c : cases) {
        TempDir project;
        write_secrets(project, project_table("Shop", c.admin_url, "sk-live-1"));
        DashboardData data = fetch_dashboard_metrics(project.path(), december);
        ASSERT_TRUE(data.message) << c.admin_url;
        // The kind is looked for anywhere in the message, because the address in front of it
        // differs from case to case.
        EXPECT_NE(data.message->find(c.kind), std::string::npos) << *data.message;
    }
    EXPECT_EQ(api.request_count(), 0u) << "the token was sent";
}

// Behind a resolver that never answers, the request ends at the dashboard's own deadline, and the message
// names the time that really passed.
TEST(DashboardTransport, AHostLookupThatNeverAnswersEndsAtTheDeadlineAndTheMessageNamesTheWait) {
    struct Silent {
        std::mutex mutex;
        std::condition_variable released;
        bool done = false;
    };
    // Shared with the lookup, which may still be waiting when the fetch gives up at its deadline.
    // The captured pointer keeps the mutex and the flag alive until that call has returned.
    auto silent = std::make_shared<Silent>();
    platform::net::install_host_lookup([silent](const std::string&, std::uint16_t) {
        std::unique_lock hold(silent->mutex);
        // The predicate covers spurious wake-ups and also a lookup that gets here after done was
        // set, which then does not wait.
        silent->released.wait(hold, [&] { return silent->done; });
        return platform::net::Resolved{platform::net::ResolveError{"no answer"}};
    });
    TempDir project;
    write_secrets(project, project_table("Shop", "https://dash.never.test", "sk-live-1"));
    const auto started = std::chrono::steady_clock::now();
    DashboardData data = fetch_dashboard_metrics(project.path(), on(std::chrono::year{2025} / 3 / 1, 400ms));
    // Taken after the fetch has returned, so it is an upper bound for the time that the message
    // may name.
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    // The lookup is installed for the whole process, so it is taken out before the first check
    // that could leave the test early.
    platform::net::install_host_lookup({});
    {
        // Setting the flag under the mutex means that a lookup about to wait cannot miss it.
        // Without this the blocked call would wait for good.
        std::lock_guard lock(silent->mutex);
        silent->done = true;
        silent->released.notify_all();
    }
    // The deadline plus 1.5 seconds of slack for a busy machine.
    EXPECT_LT(waited, 400ms + 1500ms);
    ASSERT_TRUE(data.message);
    const std::string expected = "admin API 오류: https://dash.never.test/admin/revenue-analytics?startDate=2025-01-31"
                                 "&endDate=2025-03-01: Network Error: resolving dash.never.test timed out after ";
    // This has to hold before the next line, which reads the text from expected.size() onwards.
    ASSERT_EQ(data.message->rfind(expected, 0), 0u) << *data.message;
    // atol reads the digits right after the prefix and stops at the first other character, so
    // whatever follows the number does not matter.
    const long named = std::atol(data.message->c_str() + expected.size());
    // The named time has to lie between the deadline and the time measured around the call: with
    // 430 ms measured, 400 to 430 would pass.
    EXPECT_GE(named, 400) << *data.message;
    EXPECT_LE(named, waited.count()) << *data.message;
}

}  // namespace
}  // namespace vantorel::dashboard
