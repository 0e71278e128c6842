/*
 * Checks the table of colour themes and the process-wide choice among its rows. One list of roles,
 * pairing a name with a pointer to a Theme member, drives both the numbered colour lookup and the
 * comparison with a fixture file, so its order matters to both. The later tests select a theme and
 * read it back by index, by row and through the tint colours derived from it.
 */
#include "vantorel_core/text/theme.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vantorel_core {
namespace {

// Restores the process-wide theme after each test.
class ThemeTest : public ::testing::Test {
  protected:
    // Runs after a failed ASSERT too, so a test that stops halfway does not leave its theme
    // selected for the next one.
    void TearDown() override { set_theme("dark"); }
};

// The member pointer lets a loop read the same role from whichever row it is visiting.
struct Role {
    std::string_view name;
    Rgba Theme::*member;
};

// Position is the colour number: entry i is compared with color(i), and the fixture's data lines
// must come in this order too. A new colour field needs its entry at the matching place.
constexpr Role kRoles[] = {
    {"bg", &Theme::bg},
    {"surface", &Theme::surface},
    {"panel", &Theme::panel},
    {"overlay_subtle", &Theme::overlay_subtle},
    {"selected", &Theme::selected},
    {"hover", &Theme::hover},
    {"text", &Theme::text},
    {"text_secondary", &Theme::text_secondary},
    {"text_muted", &Theme::text_muted},
    {"text_faint", &Theme::text_faint},
    {"accent_wash", &Theme::accent_wash},
    {"border", &Theme::border},
    {"divider", &Theme::divider},
    {"muted_solid", &Theme::muted_solid},
    {"accent", &Theme::accent},
    {"accent_text", &Theme::accent_text},
    {"danger", &Theme::danger},
    {"success", &Theme::success},
    {"warning", &Theme::warning},
    {"info", &Theme::info},
    {"accent_fg", &Theme::accent_fg},
    {"diff_added", &Theme::diff_added},
    {"diff_added_bg", &Theme::diff_added_bg},
    {"diff_removed_bg", &Theme::diff_removed_bg},
    {"scrim", &Theme::scrim},
};

// Colour numbers follow the declaration order of the colour fields, in every row.
TEST_F(ThemeTest, ColourByNumberFollowsFieldOrder) {
    // A colour added without a role here stops the build, which also keeps kRoles[i] below within
    // bounds.
    static_assert(std::size(kRoles) == kThemeColorCount);
    for (const Theme& row : THEMES) {
        for (std::size_t i = 0; i < kThemeColorCount; ++i)
            EXPECT_EQ(row.color(i), row.*kRoles[i].member) << row.id << " colour " << i << " " << kRoles[i].name;
        // The first number past the end gives a default Rgba, not a neighbouring field.
        EXPECT_EQ(row.color(kThemeColorCount), Rgba{}) << row.id;
    }
}

TEST_F(ThemeTest, RowsHaveTheirIdsLabelsAndLightFlags) {
    struct Row {
        std::string_view id;
        std::string_view label;
        bool light;
    };
    // A row's position is its theme index, which other tests use directly: "vantorel" is 2, "nord"
    // 8 and "latte" 13.
    const Row expected[kThemeCount] = {
        {"dark", "Dark", false},          {"light", "Light", true},
        {"vantorel", "Vantorel", false},  {"carbon", "Carbon", false},
        {"circuit", "Circuit", false},    {"ember", "Ember", false},
        {"ruby", "Ruby", false},          {"paper", "Paper", true},
        {"nord", "Nord", false},          {"mocha", "Catppuccin Mocha", false},
        {"gruvbox", "Gruvbox", false},    {"tokyonight", "Tokyo Night", false},
        {"rosepine", "Rosé Pine", false}, {"latte", "Catppuccin Latte", true},
    };
    for (std::size_t i = 0; i < kThemeCount; ++i) {
        EXPECT_EQ(THEMES[i].id, expected[i].id) << i;
        EXPECT_EQ(THEMES[i].label, expected[i].label) << i;
        EXPECT_EQ(THEMES[i].light, expected[i].light) << i;
    }
}

// The fixture lists every role with its colour in each theme, as RRGGBBAA.
TEST_F(ThemeTest, ColoursMatchTheReferenceTable) {
    std::ifstream file(std::string(VANTOREL_TEST_FIXTURES) + "/theme_colors.txt");
    ASSERT_TRUE(file) << "theme_colors.txt";
    std::size_t role_index = 0;
    std::string line;
    while (std::getline(file, line)) {
        // Skipped lines leave role_index alone, so blank lines and comments may stand anywhere in
        // the fixture.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string role;
        fields >> role;
        ASSERT_LT(role_index, std::size(kRoles));
        ASSERT_EQ(role, kRoles[role_index].name);
        // The colour columns follow the theme index, so a new theme needs a further column on
        // every role line.
        for (std::size_t theme = 0; theme < kThemeCount; ++theme) {
            std::string hex;
            ASSERT_TRUE(fields >> hex) << role << " theme " << theme;
            // The text is read as base 16, so "00a3ffff" becomes red 0x00, green 0xa3, blue 0xff
            // and alpha 0xff.
            const Rgba want = rgba(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)));
            const Rgba got = THEMES[theme].*kRoles[role_index].member;
            EXPECT_EQ(got, want) << role << " in " << THEMES[theme].id;
        }
        ++role_index;
    }
    // Without this count, a fixture cut short, or one with no data lines, would pass.
    EXPECT_EQ(role_index, std::size(kRoles));
}

TEST_F(ThemeTest, SetThemeMatchesIdsExactly) {
    struct Case {
        std::string_view id;
        std::size_t index;
    };
    // A difference in case or a trailing space is enough to make an id unknown, and an unknown id
    // selects row 0.
    const Case cases[] = {
        {"nord", 8}, {"latte", 13}, {"light", 1}, {"Nord", 0}, {"", 0}, {"solarized", 0}, {"vantorel ", 0},
    };
    for (const Case& c : cases) {
        // Starting from row 13 shows that an unknown id really moves the choice to row 0 instead
        // of leaving the previous theme in place.
        set_theme("latte");
        EXPECT_EQ(set_theme(c.id), c.index) << "'" << c.id << "'";
        EXPECT_EQ(current_theme(), c.index) << "'" << c.id << "'";
        EXPECT_EQ(current_theme_row().id, THEMES[c.index].id) << "'" << c.id << "'";
    }
}

TEST_F(ThemeTest, IndexBeyondTheTableReadsAsTheLastRow) {
    // With 14 rows, index 40 is read back as 13, so the row lookup stays inside the table.
    set_current_theme_index(40);
    EXPECT_EQ(current_theme(), 13u);
    EXPECT_EQ(current_theme_row().id, "latte");
}

TEST_F(ThemeTest, TintColoursFollowTheCurrentTheme) {
    ASSERT_EQ(set_theme("vantorel"), 2u);
    // All three tints share one base colour and differ in alpha: 0xff for solid, 0x1f (31) for
    // faint and 0x59 (89) for strong.
    const TintColors info = theme_tint_colors(TintKind::Info);
    EXPECT_EQ(info.solid, rgba(0x00a3ffff));
    EXPECT_EQ(info.faint, rgba(0x00a3ff1f));
    EXPECT_EQ(info.strong, rgba(0x00a3ff59));

    const TintColors success = theme_tint_colors(TintKind::Success);
    EXPECT_EQ(success.solid, THEMES[2].success);
    EXPECT_EQ(success.faint, THEMES[2].success.with_alpha(31));

    // Neutral does not vary the alpha of one colour; it takes three separate roles of the row.
    const TintColors neutral = theme_tint_colors(TintKind::Neutral);
    EXPECT_EQ(neutral.solid, THEMES[2].text_muted);
    EXPECT_EQ(neutral.faint, THEMES[2].selected);
    EXPECT_EQ(neutral.strong, THEMES[2].border);

    set_theme("paper");
    const TintColors warning = theme_tint_colors(TintKind::Warning);
    EXPECT_EQ(warning.solid, rgba(0xb7791fff));
    EXPECT_EQ(warning.strong, rgba(0xb7791f59));
    // A value outside the named kinds gets the same tints as Warning.
    const TintColors seven = theme_tint_colors(static_cast<TintKind>(7));
    EXPECT_EQ(seven.solid, warning.solid);
    EXPECT_EQ(seven.faint, warning.faint);
    EXPECT_EQ(seven.strong, warning.strong);
}

}  // namespace
}  // namespace vantorel_core
