#pragma once
// The dashboard page that the page renderer turns into the dashboard picture: the set-up steps, a warning
// box, or one row of figure cards. Only div and span elements with inline styles, nothing between tags.

#include <string>
#include <string_view>

#include "dashboard/dashboard_data.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::dashboard {

// The set-up steps and the page's own texts are in `language`.
std::string render_dashboard_html(const DashboardData& data, vantorel_core::Language language);

// "&", "<" and ">" as entities (the ampersand first); every other character passes through.
std::string html_escape(std::string_view text);

}  // namespace vantorel::dashboard
