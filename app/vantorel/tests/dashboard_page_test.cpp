/*
 * Checks the HTML that render_dashboard_html builds from a DashboardData value and a window
 * language. Whole pages are compared with the renderer's fixtures, while other cases look at a
 * prefix, a few phrases or one small page. DashboardData is filled by position here: name, cards,
 * optional message, then the not_configured flag. Nothing is rendered to pixels or fetched, so a
 * failure points to the markup or the wording.
 */
#include "dashboard/dashboard_page.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "testing/temp_dir.hpp"

namespace vantorel::dashboard {
namespace {

// The renderer's checked-in pages, whose reference pictures a person has looked at.
std::string renderer_fixture(const std::string& name) {
    return testing_support::read_file(std::filesystem::path(VANTOREL_SOURCE_DIR) /
                                      "libs/quilldash/tests/fixtures" / (name + ".html"));
}

// These texts have to match the dashboard_cards fixture character for character, because the first
// test compares the complete page. The second test case table also borrows the cards to show that
// a message or the set-up flag hides them.
DashboardData six_cards() {
    return DashboardData{"Shop",
                         {{DashboardCard::Line{"MRR", "$12,480", {1, 2}, "Stripe"}},
                          {DashboardCard::Line{"매출(30일)", "$38,215", {1, 2}, std::nullopt}},
                          {DashboardCard::Figure{"활성 구독", "1,204"}},
                          {DashboardCard::Bars{"신규 구독(30일)", "96", {3, 4}}},
                          {DashboardCard::Figure{"결제 건수(30일)", "1,877"}},
                          {DashboardCard::Figure{"오늘 구독자", "—"}}},
                         std::nullopt,
                         false};
}

TEST(DashboardPage, TheThreeBodiesAreTheRenderersFixturePages) {
    struct Case {
        const char* fixture;
        DashboardData data;
    };
    // The set-up fixture appears twice: with no message the page falls back to its own Korean
    // sentence, and passing that same sentence explicitly must give an identical page. The warning
    // case carries angle brackets, so it also covers escaping inside a full page.
    const std::vector<Case> cases = {
        {"dashboard_cards", six_cards()},
        {"dashboard_setup", DashboardData{"", {}, std::nullopt, true}},
        {"dashboard_setup", DashboardData{"", {}, "아직 대시보드가 설정되지 않았어요.", true}},
        {"dashboard_warning",
         DashboardData{"Shop", {}, "관리자 API 요청 실패: HTTP 401 <unauthorized>", false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render_dashboard_html(c.data, vantorel_core::Language::Korean), renderer_fixture(c.fixture))
            << c.fixture;
}

TEST(DashboardPage, TheSetUpStepsFollowTheWindowLanguage) {
    const std::string page =
        render_dashboard_html(DashboardData{"", {}, std::nullopt, true}, vantorel_core::Language::English);
    // The path and the key names are wrapped in this tag, so the expected phrases must contain it
    // or the search would not find them.
    const std::string span = "<span style=\"color:#cbd0d6\">";
    for (const std::string& shown : {std::string("📊 The dashboard isn't set up yet."),
                                     "Open " + span + ".vantorel/dashboard.local.toml</span> in the project folder",
                                     "Fill in " + span + "admin_url</span> and " + span + "token</span>"})
        EXPECT_NE(page.find(shown), std::string::npos) << shown;
    // Hangul syllables are U+AC00..U+D7A3, whose UTF-8 forms begin with the bytes EA to ED.
    const auto korean = std::find_if(page.begin(), page.end(), [](char c) {
        // Where char is signed, byte EA reads as -22 and would never reach 0xEA, hence the cast.
        // The chart emoji starts with F0 and its other bytes lie in 80 to BF, so it does not trip
        // the check.
        return static_cast<unsigned char>(c) >= 0xEA && static_cast<unsigned char>(c) <= 0xED;
    });
    EXPECT_EQ(korean, page.end()) << page;
}

TEST(DashboardPage, ChoosesTheBodyByConfigurationThenMessage) {
    const std::string outer_start =
        "<div style=\"display:flex; flex-direction:row; gap:12px; padding:20px; background:#0c0d10\">";
    struct Case {
        const char* name;
        DashboardData data;
        std::string expected_start;  // right after the outer element's start tag
    };
    // All three inputs are set at once, so the case shows which one wins: the flag selects the
    // set-up body, and the message replaces its headline.
    DashboardData configured_with_everything = six_cards();
    configured_with_everything.not_configured = true;
    configured_with_everything.message = "관리자 토큰만 넣으면 바로 켜져요.";
    const std::vector<Case> cases = {
        {"not configured wins over cards and message", configured_with_everything,
         "<div style=\"flex:1; flex-direction:column; gap:12px; padding:20px; background:#15161a; "
         "border:#26282e; "
         "border-radius:12px\"><span style=\"font-size:16px; color:#ececec\">📊 관리자 토큰만 넣으면 바로 "
         "켜져요.</span>"},
        {"a message without configuration trouble is a warning",
         DashboardData{"", six_cards().cards, "boom", false},
         "<div style=\"flex:1; padding:16px; background:#1b1712; border:#3a2c1a; border-radius:12px\"><span "
         "style=\"font-size:14px; color:#f0a868\">⚠ boom</span></div></div>"},
        {"no cards and no message", DashboardData{}, "</div>"},
    };
    for (const Case& c : cases) {
        std::string page = render_dashboard_html(c.data, vantorel_core::Language::Korean);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. It must stop the test on failure, since substr below throws if the page is
        // shorter than outer_start.
        ASSERT_EQ(page.rfind(outer_start, 0), 0u) << c.name;
        // Only as many characters as expected_start holds are compared. For the empty dashboard
        // that is the closing tag straight after the opening one, so the outer element has no
        // children.
        EXPECT_EQ(page.substr(outer_start.size(), c.expected_start.size()), c.expected_start) << c.name;
    }
}

// Quotes stay as they are because the texts land between tags, not in attributes. An ampersand is
// escaped even when it already begins an entity, so escaping a text twice would show the entity to
// the reader.
TEST(DashboardPage, TextsAreEscapedOnlyForTheMarkup) {
    struct Case {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
        {"&lt; already", "&amp;lt; already"},
        {"a & b", "a &amp; b"},
        {"say \"hi\" it's", "say \"hi\" it's"},
        {"매출 — 30일", "매출 — 30일"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(html_escape(c.text), c.escaped) << c.text;

    // Title, value and note each need escaping on their own path into the page. With an empty
    // series the card holds just those three spans and no chart element.
    DashboardData data{"x", {{DashboardCard::Line{"<i>", "\"$1\"", {}, "&"}}}, std::nullopt, false};
    EXPECT_EQ(
        render_dashboard_html(data, vantorel_core::Language::Korean),
        "<div style=\"display:flex; flex-direction:row; gap:12px; padding:20px; background:#0c0d10\"><div "
        "style=\"flex:1; flex-direction:column; padding:16px; gap:6px; background:#15161a; border:#26282e; "
        "border-radius:12px\"><span style=\"font-size:14px; color:#9aa0a6\">&lt;i&gt;</span><span "
        "style=\"font-size:30px; color:#ececec\">\"$1\"</span><span style=\"font-size:13px; "
        "color:#4ade80\">&amp;</span></div></div>");
}

}  // namespace
}  // namespace vantorel::dashboard
