#pragma once
// The project dashboard's records: one project entry of the secrets file, the six figure cards and the
// outcome of one fetch from the project's admin API.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantorel::dashboard {

// One `[[project]]` table of `.vantorel/dashboard.local.toml`.
struct DashboardProject {
    std::string name;
    std::string admin_url;
    std::string token;  // sent as a bearer token

    bool operator==(const DashboardProject&) const = default;
};

// One figure card; its shape decides how the native cards draw it.
struct DashboardCard {
    struct Line {
        std::string title, value;
        std::vector<double> series;  // one entry per day
        std::optional<std::string> note;
        bool operator==(const Line&) const = default;
    };
    struct Bars {
        std::string title, value;
        std::vector<double> series;
        bool operator==(const Bars&) const = default;
    };
    struct Figure {
        std::string title, value;
        bool operator==(const Figure&) const = default;
    };

    std::variant<Line, Bars, Figure> shape;

    const std::string& title() const;
    const std::string& value() const;
    bool operator==(const DashboardCard&) const = default;
};

// What one fetch gave: the six cards on success, otherwise a message (and no cards).
struct DashboardData {
    std::string name;  // the chosen project's name; empty when none could be chosen
    std::vector<DashboardCard> cards;
    std::optional<std::string> message;
    bool not_configured = false;  // the file, a usable project or a real token is missing

    bool operator==(const DashboardData&) const = default;
};

}  // namespace vantorel::dashboard
