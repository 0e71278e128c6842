/*
 * Builds the dashboard page as one HTML string from the inside out: inner spans are written first,
 * then passed as the content of the box around them. The state of the data picks one of three
 * bodies, and the same outer row wraps whichever was made. Messages and card texts are escaped
 * just before they are put into an element, because the element writer itself copies its content
 * unchanged.
 */
#include "dashboard/dashboard_page.hpp"

#include <fmt/format.h>

#include <array>

namespace vantorel::dashboard {

namespace {

constexpr std::string_view outer_style =
    "display:flex; flex-direction:row; gap:12px; padding:20px; background:#0c0d10";
constexpr std::string_view setup_style =
    "flex:1; flex-direction:column; gap:12px; padding:20px; background:#15161a; border:#26282e; "
    "border-radius:12px";
constexpr std::string_view card_style =
    "flex:1; flex-direction:column; padding:16px; gap:6px; background:#15161a; border:#26282e; "
    "border-radius:12px";
constexpr std::string_view warning_style =
    "flex:1; padding:16px; background:#1b1712; border:#3a2c1a; border-radius:12px";

// Appends to `out`, so calls in a row on one string make siblings, and passing a finished string
// as `content` nests it. Content is not escaped here, since it may already be markup; plain text
// has to go through html_escape first.
void element(std::string& out, std::string_view tag, std::string_view style, std::string_view content) {
    fmt::format_to(std::back_inserter(out), "<{0} style=\"{1}\">{2}</{0}>", tag, style, content);
}

// Does not escape `name`: the callers in setup_body pass fixed literals without special
// characters.
std::string highlighted(std::string_view name) {
    return fmt::format("<span style=\"color:#cbd0d6\">{}</span>", name);
}

std::string setup_body(std::string_view message, vantorel_core::Language language) {
    using vantorel_core::i18n_lookup_with;
    const std::array<std::string, 4> steps = {
        i18n_lookup_with(language, "dash.setup.step1", highlighted(".vantorel/dashboard.local.toml")),
        i18n_lookup_with(language, "dash.setup.step2", highlighted("[[project]]")),
        vantorel_core::i18n_lookup_with2(language, "dash.setup.step3", highlighted("admin_url"),
                                         highlighted("token")),
        std::string(vantorel_core::i18n_lookup(language, "dash.setup.step4")),
    };
    std::string rows;
    for (std::size_t n = 0; n < steps.size(); ++n) {
        std::string row;
        // The number and the text are two spans of one row, so the gap of the row's style
        // separates them.
        element(row, "span", "font-size:13px; color:#6ea8fe", fmt::format("{}.", n + 1));
        element(row, "span", "font-size:13px; color:#9aa0a6", steps[n]);
        element(rows, "div", "display:flex; flex-direction:row; gap:10px; padding:2px", row);
    }
    std::string children;
    element(children, "span", "font-size:16px; color:#ececec", "📊 " + html_escape(message));
    element(children, "span", "font-size:13px; color:#7c828a",
            vantorel_core::i18n_lookup(language, "dash.setup.note"));
    element(children, "div", "display:flex; flex-direction:column; gap:4px; padding:4px", rows);
    std::string body;
    element(body, "div", setup_style, children);
    return body;
}

std::string cards_body(const std::vector<DashboardCard>& cards) {
    std::string body;
    for (const DashboardCard& card : cards) {
        std::string children;
        element(children, "span", "font-size:14px; color:#9aa0a6", html_escape(card.title()));
        element(children, "span", "font-size:30px; color:#ececec", html_escape(card.value()));
        // Only the line shape has a note, and it may be empty; other cards end after title and
        // value. The daily series is not drawn on this page.
        if (const auto* line = std::get_if<DashboardCard::Line>(&card.shape); line && line->note)
            element(children, "span", "font-size:13px; color:#4ade80", html_escape(*line->note));
        element(body, "div", card_style, children);
    }
    return body;
}

std::string warning_body(std::string_view message) {
    std::string span;
    element(span, "span", "font-size:14px; color:#f0a868", "⚠ " + html_escape(message));
    std::string body;
    element(body, "div", warning_style, span);
    return body;
}

}  // namespace

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input means that the ampersand of an entity just written is not escaped
    // again: "a<b" gives "a&lt;b", while an input of "&lt;" gives "&amp;lt;".
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string render_dashboard_html(const DashboardData& data, vantorel_core::Language language) {
    std::string body;
    // The flag is tested before the message, because a result that is not configured can carry a
    // message as well and would otherwise end up in the warning box. Cards are drawn only when
    // neither is set.
    if (data.not_configured)
        body = setup_body(data.message ? std::string_view(*data.message)
                                       : vantorel_core::i18n_lookup(language, "dash.not_configured"),
                          language);
    else if (!data.message)
        body = cards_body(data.cards);
    else
        body = warning_body(*data.message);
    std::string page;
    element(page, "div", outer_style, body);
    return page;
}

}  // namespace vantorel::dashboard
