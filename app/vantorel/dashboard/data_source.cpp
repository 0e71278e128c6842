/*
 * Fetches the dashboard's figures for a project folder and turns every outcome into a
 * DashboardData. The project file is read and parsed, the first entry with a name and an address
 * is chosen, and its token is checked before a request is built. The answer then passes status,
 * size, JSON and object checks, in that order, before cards are made from it. Each step that fails
 * returns at once, either as not configured, which leads to the set-up steps, or as a request
 * failure with its cause in the message. The fetch waits for the answer on the calling thread.
 */
#include "dashboard/data_source.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "platform/http/client.hpp"
#include "vantorel_core/store/json_file.hpp"
#include "vantorel_core/store/whole_file.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::dashboard {

namespace {

using Json = vantorel_core::Json;

// Shown for a count the answer does not hold, so that it can be told from a real zero.
constexpr std::string_view dash = "—";

// The answer is a month of daily figures, a few kilobytes; the bound keeps what reading it may take (the
// text and the outside reader's few times that) well below what a window can spare.
constexpr std::size_t kDashboardBodyLimit = std::size_t{8} << 20;

// The project's own source file, read beneath the project (a link out of it is refused), only as a
// regular file and only up to a bound; anything else counts as no configuration.
std::optional<std::string> read_dashboard_source(const std::filesystem::path& project_folder) {
    vantorel_core::WholeFile file =
        vantorel_core::read_project_file_text(project_folder, ".vantorel/dashboard.local.toml", std::size_t{1} << 20);
    if (!file.ok())
        return std::nullopt;
    return std::move(file.contents);
}

// Drops a `#` outside double quotes and everything after it; quotes toggle per line, no escapes.
std::string_view strip_comment(std::string_view line) {
    // The quotes matter for values that contain the sign: `token = "a#b" # note` is cut before the
    // second `#` only.
    bool in_quotes = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            in_quotes = !in_quotes;
        else if (line[i] == '#' && !in_quotes)
            return line.substr(0, i);
    }
    return line;
}

// Removes one pair of surrounding quotes. The size test keeps a lone quote from counting as both
// ends; `""` gives an empty value, and text quoted on one side only stays as it is.
std::string_view unquote(std::string_view value) {
    if (value.size() > 1 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

// The calendar day in the machine's local time zone. `tm_year` counts from 1900 and `tm_mon` from
// 0, so 125 and 0 mean January 2025.
std::chrono::year_month_day local_today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                       std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                       std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

std::string format_date(std::chrono::year_month_day date) {
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

// Nearest integer, halves away from zero, saturated to the signed 64-bit range (not a number gives 0).
std::int64_t round_saturating(double value) {
    // This test comes first because comparisons with a value that is not a number are false, so it
    // would pass both bounds below and reach a cast that is undefined for it.
    if (std::isnan(value))
        return 0;
    double rounded = std::round(value);
    // As a double this literal is 2^63, one more than the largest signed value. With `>=`, that
    // number saturates too, and what reaches the cast fits the type.
    if (rounded >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (rounded <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

// The key's value as a number; 0 when absent, not a number, or `object` is no object.
double number_of(const Json& object, std::string_view key) {
    if (!object.is_object())
        return 0;
    auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return 0;
    return found->get<double>();
}

// Takes cents and shows whole dollars: 123456 becomes 1234.56, is rounded to 1235 and gives
// "$1,235".
std::string money(double cents) {
    return fmt::format("${}", group_thousands(round_saturating(cents / 100)));
}

std::string kind_text(const platform::http::HttpError& error, std::string_view url) {
    using platform::http::ErrorKind;
    switch (error.kind) {
        case ErrorKind::InvalidUrl: {
            // An invalid address is split into two cases by its scheme: one that is neither empty,
            // http nor https, such as ftp, is reported as unknown, the rest as a bad address.
            std::string scheme = platform::http::url_scheme(url);
            return scheme.empty() || scheme == "http" || scheme == "https" ? "Bad URL" : "Unknown Scheme";
        }
        case ErrorKind::HostNotFound:
            return "Dns Failed";
        case ErrorKind::ConnectionRefused:
        case ErrorKind::PermissionDenied:
        case ErrorKind::Tls:
            return "Connection Failed";
        case ErrorKind::TooManyRedirects:
            return "Too Many Redirects";
        case ErrorKind::InvalidData:
            return "Bad Status";
        default:
            return "Network Error";
    }
}

std::string transport_failure(std::string_view url, const platform::http::HttpError& error) {
    return fmt::format("{}: {}: {}", url, kind_text(error, url), error.description);
}

// How deeply the arrays and objects of a valid JSON text nest.
std::size_t nesting_of(std::string_view text) {
    // Counts brackets outside strings and keeps the greatest depth: `{"a":[1,"["]}` gives 2, since
    // the last opening bracket is text. `escaped` skips the character after a backslash, so an
    // escaped quote does not end the string.
    std::size_t depth = 0, deepest = 0;
    bool in_string = false, escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// Why a body is not one JSON value, in the JSON reader's words where it has them.
std::string json_failure_description(std::string_view body) {
    // Parses the body once more just to obtain the reader's own message. If this run accepts the
    // text, the refusal had another cause, and the checks below look for it one by one; the last
    // message is left for when none of them applies.
    try {
        // Every value is dropped as it is read, so a deeply nested body builds no tree here.
        const Json discarded =
            Json::parse(body.begin(), body.end(), [](int, Json::parse_event_t, Json&) { return false; });
        (void)discarded;
    } catch (const Json::exception& error) {
        return error.what();
    }
    if (body.size() >= 3 && body.substr(0, 3) == "\xEF\xBB\xBF")
        return "the text begins with a byte-order mark";
    if (!vantorel_core::is_valid_utf8(body))
        return "the text is not valid UTF-8";
    // The nesting count expects valid JSON, which holds here because the parse above did not
    // throw.
    if (nesting_of(body) > vantorel_core::json_max_nesting)
        return fmt::format("arrays and objects nest deeper than {} levels", vantorel_core::json_max_nesting);
    return "the values would take more memory than a text of its size may";
}

DashboardData request_failure(const DashboardProject& project, vantorel_core::Language language,
                              std::string cause) {
    // Keeps the project's name and leaves `not_configured` false, so the page shows the cause in
    // its warning box and not the set-up steps.
    return DashboardData{
        project.name, {}, vantorel_core::i18n_lookup_with(language, "dash.api_error", cause), false};
}

DashboardData not_configured(std::string name, vantorel_core::Language language, std::string_view key) {
    // `name` is empty when no project could be chosen; the flag is what selects the set-up steps
    // on the page.
    return DashboardData{std::move(name), {}, std::string(vantorel_core::i18n_lookup(language, key)), true};
}

}  // namespace

const std::string& DashboardCard::title() const {
    // All three shapes have a `title`, so one generic lambda serves them. Its spelled-out return
    // type keeps the result a reference into the card; a deduced one would be a copy that is gone
    // when the function returns.
    return std::visit([](const auto& card) -> const std::string& { return card.title; }, shape);
}

const std::string& DashboardCard::value() const {
    return std::visit([](const auto& card) -> const std::string& { return card.value; }, shape);
}

// Reads a small part of TOML line by line: `[[project]]` headers and `key = value` lines. Entries
// are returned in file order with whatever fields they have, so a caller must check for empty
// ones.
std::vector<DashboardProject> parse_dashboard_projects(std::string_view text) {
    std::vector<DashboardProject> projects;
    std::optional<DashboardProject> current;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // After the last line `start` moves past the size, which ends the loop. A text that ends
        // in a line feed gives one more empty line, and that is skipped below.
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        if (!line.empty() && line.back() == '\r' && end != std::string_view::npos)
            line.remove_suffix(1);

        line = vantorel_core::trim(strip_comment(line));
        if (line.empty())
            continue;
        if (line == "[[project]]") {
            // A header closes the entry before it. The last entry has no header after it and is
            // added behind the loop.
            if (current)
                projects.push_back(std::move(*current));
            current.emplace();
            continue;
        }
        std::size_t equals = line.find('=');
        // Lines without an equals sign are ignored, and so are keys before the first header, as
        // there is no entry to hold them.
        if (equals == std::string_view::npos || !current)
            continue;
        std::string_view key = vantorel_core::trim(line.substr(0, equals));
        // The split is at the first equals sign, so a value may contain more of them: `token =
        // "a=b"` gives `a=b`. White space is trimmed outside the quotes and kept inside them.
        std::string value(unquote(vantorel_core::trim(line.substr(equals + 1))));
        // A repeated key replaces the earlier value, and unknown keys are dropped.
        if (key == "name")
            current->name = std::move(value);
        else if (key == "admin_url")
            current->admin_url = std::move(value);
        else if (key == "token")
            current->token = std::move(value);
    }
    if (current)
        projects.push_back(std::move(*current));
    return projects;
}

// A blank token counts as not filled in, and so does one that contains "여기에" or, in either letter
// case, "your", as in "YOUR_TOKEN".
bool is_placeholder_token(std::string_view token) {
    std::string_view trimmed = vantorel_core::trim(token);
    return trimmed.empty() || trimmed.find("여기에") != std::string_view::npos ||
           vantorel_core::to_lower(trimmed).find("your") != std::string::npos;
}

std::string revenue_analytics_url(std::string_view admin_url, std::chrono::year_month_day today) {
    // Trailing slashes go first, so that the path appended below does not begin with a double
    // slash.
    while (!admin_url.empty() && admin_url.back() == '/')
        admin_url.remove_suffix(1);
    // Both ends belong to the range, so 29 days back makes 30 days: 30 January starts at 1
    // January. The detour over `sys_days` carries the subtraction across months and years.
    const std::chrono::year_month_day start{std::chrono::sys_days{today} - std::chrono::days{29}};
    return fmt::format("{}/admin/revenue-analytics?startDate={}&endDate={}", admin_url, format_date(start),
                       format_date(today));
}

std::string group_thousands(std::int64_t value) {
    // The magnitude in unsigned arithmetic, so that the smallest value has one too.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits from it to the end are a multiple of three.
        // For 1234567 that is at 6 and 3 digits left, giving "1,234,567"; `i > 0` prevents a
        // leading comma in "123456".
        std::size_t following = digits.size() - i;
        if (i > 0 && following % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return value < 0 ? fmt::format("-{}", grouped) : grouped;
}

// Unlike number_of, which reads a missing figure as 0, this shows the dash, so "0" appears only
// for a number that rounds to zero.
std::string count_or_dash(const Json& object, std::string_view key) {
    if (!object.is_object())
        return std::string(dash);
    auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return std::string(dash);
    return group_thousands(round_saturating(found->get<double>()));
}

std::vector<DashboardCard> dashboard_cards_from(const Json& answer, vantorel_core::Language language) {
    std::vector<double> revenue, new_subscriptions;
    if (answer.is_object()) {
        auto daily = answer.find("dailyRevenue");
        if (daily != answer.end() && daily->is_array()) {
            revenue.reserve(daily->size());
            new_subscriptions.reserve(daily->size());
            for (const Json& entry : *daily) {
                // Amounts arrive in cents and are charted in whole currency units. An entry
                // without a figure adds a 0 and is not skipped, so both series keep one value per
                // entry of the answer and stay in step.
                revenue.push_back(number_of(entry, "revenue") / 100);
                new_subscriptions.push_back(number_of(entry, "newSubscriptions"));
            }
        }
    }
    double new_total = 0;
    for (double count : new_subscriptions)
        new_total += count;

    bool from_stripe = false;
    if (answer.is_object()) {
        auto source = answer.find("dataSource");
        // Only the exact text "stripe" marks the figure as taken from there; a missing or
        // different source labels it as an estimate.
        from_stripe = source != answer.end() && source->is_string() && source->get<std::string>() == "stripe";
    }

    std::string subscribers_today(dash);
    if (answer.is_object()) {
        auto today = answer.find("todaySummary");
        if (today != answer.end() && today->is_object()) {
            auto subscribers = today->find("subscribers");
            if (subscribers != today->end() && subscribers->is_number())
                subscribers_today = group_thousands(round_saturating(subscribers->get<double>()));
        }
    }

    std::vector<DashboardCard> cards;
    cards.reserve(6);
    // This card copies the revenue series because the next one shows the same days and takes the
    // vector by move. Swapping the two without moving the `std::move` as well would leave this
    // chart empty.
    cards.push_back({DashboardCard::Line{"MRR", money(number_of(answer, "mrr")), revenue,
                                         std::string(from_stripe ? "Stripe" : "Est.")}});
    cards.push_back(
        {DashboardCard::Line{std::string(vantorel_core::i18n_lookup(language, "dash.card.revenue_30d")),
                             money(number_of(answer, "totalRevenue")), std::move(revenue), std::nullopt}});
    cards.push_back({DashboardCard::Figure{
        std::string(vantorel_core::i18n_lookup(language, "dash.card.active_subscriptions")),
        count_or_dash(answer, "activeSubscriptionsCount")}});
    cards.push_back({DashboardCard::Bars{
        std::string(vantorel_core::i18n_lookup(language, "dash.card.new_subscriptions_30d")),
        group_thousands(round_saturating(new_total)), std::move(new_subscriptions)}});
    cards.push_back(
        {DashboardCard::Figure{std::string(vantorel_core::i18n_lookup(language, "dash.card.payments_30d")),
                               count_or_dash(answer, "totalPaymentsCount")}});
    cards.push_back({DashboardCard::Figure{
        std::string(vantorel_core::i18n_lookup(language, "dash.card.subscribers_today")),
        std::move(subscribers_today)}});
    return cards;
}

DashboardData fetch_dashboard_metrics(const std::filesystem::path& project_folder,
                                      const DashboardFetchOptions& options) {
    std::optional<std::string> text = read_dashboard_source(project_folder);
    if (!text)
        return not_configured({}, options.language, "dash.not_configured");

    std::optional<DashboardProject> chosen;
    // The first entry with a name and an address wins. Its token is looked at only afterwards, so
    // a placeholder there ends the fetch and later entries are not tried.
    for (DashboardProject& project : parse_dashboard_projects(*text)) {
        if (!project.name.empty() && !project.admin_url.empty()) {
            chosen = std::move(project);
            break;
        }
    }
    if (!chosen)
        return not_configured({}, options.language, "dash.not_configured");
    const DashboardProject& project = *chosen;
    if (is_placeholder_token(project.token))
        return not_configured(project.name, options.language, "dash.token_missing");

    // `options.today` lets a caller set the day the range ends on; without it the local date is
    // used.
    const std::string url =
        revenue_analytics_url(project.admin_url, options.today ? options.today() : local_today());
    // A line break in the token would end the header early; refuse it as the header it is.
    if (project.token.find_first_of("\r\n") != std::string::npos)
        return request_failure(project, options.language,
                               fmt::format("{}: Bad Header: the token holds a line break", url));

    platform::http::Request request;
    request.url = url;
    request.headers = {{"Authorization", fmt::format("Bearer {}", project.token)}};
    request.timeouts.total = options.deadline;
    request.max_redirects = 5;
    auto sent = platform::http::send(std::move(request));
    if (!sent)
        return request_failure(project, options.language, transport_failure(url, sent.error()));
    // A reference into `sent`, which therefore has to live until the body has been read.
    platform::http::Response& response = sent.value();
    // An error status is reported by its number alone, without reading the body. Anything below
    // 400 goes on and must still hold a JSON object.
    if (response.status() >= 400)
        return request_failure(project, options.language, fmt::format("HTTP {}", response.status()));
    auto body = response.read_to_end(kDashboardBodyLimit);
    if (!body)  // once the head has arrived, every failure is one of reading the connection
        return request_failure(project, options.language,
                               fmt::format("{}: Network Error: {}", url, body.error().description));
    std::optional<Json> answer = vantorel_core::parse_outside_json(body.value());
    if (!answer)
        return request_failure(
            project, options.language,
            fmt::format("Failed to read JSON: {}", json_failure_description(body.value())));
    // Figures are read from an object only: any other answer is no dashboard, not one of zeros.
    if (!answer->is_object())
        return request_failure(project, options.language,
                               fmt::format("Failed to read JSON: expected an object, got {}", answer->type_name()));
    // No message and a false flag are what make the page draw the cards.
    return DashboardData{project.name, dashboard_cards_from(*answer, options.language), std::nullopt, false};
}

}  // namespace vantorel::dashboard
