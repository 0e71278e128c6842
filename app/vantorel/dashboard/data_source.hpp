#pragma once
// The dashboard's figures: the project's secrets file, one request to its admin API for the last 30 days,
// and the six cards made from the answer. Every failure becomes a record with a message; nothing throws.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vantorel_core/store/json_value.hpp"

#include "dashboard/dashboard_data.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::dashboard {

struct DashboardFetchOptions {
    // Today's calendar date; empty: the local date at the moment of the call.
    std::function<std::chrono::year_month_day()> today;
    // The whole exchange with the admin API, redirects included.
    std::chrono::milliseconds deadline{12000};
    // The language of the record's messages and card titles: the window's.
    vantorel_core::Language language = vantorel_core::Language::English;
};

// Blocking: reads `<project>/.vantorel/dashboard.local.toml`, asks the first usable project's admin API and
// condenses the answer. Runs on the dashboard job's thread, never on the UI thread.
DashboardData fetch_dashboard_metrics(const std::filesystem::path& project_folder,
                                      const DashboardFetchOptions& options = {});

// The `[[project]]` tables of the secrets file, by the file's own line rules (not a TOML reader: only
// `[[project]]` headers, `key = value` lines and `#` comments outside double quotes mean anything).
std::vector<DashboardProject> parse_dashboard_projects(std::string_view text);

// Whether a token is missing or still the template's placeholder.
bool is_placeholder_token(std::string_view token);

// The request address for the 30 days ending `today`.
std::string revenue_analytics_url(std::string_view admin_url, std::chrono::year_month_day today);

// The six cards from the admin API's answer; keys that are missing or of another type give zero values,
// "—" or empty series.
std::vector<DashboardCard> dashboard_cards_from(const vantorel_core::Json& answer,
                                               vantorel_core::Language language);

// The key's number rounded and grouped, or "—" when the key holds no number (or `object` is no object).
std::string count_or_dash(const vantorel_core::Json& object, std::string_view key);
// 1234567 → "1,234,567"; negative numbers get a leading "-".
std::string group_thousands(std::int64_t value);

}  // namespace vantorel::dashboard
