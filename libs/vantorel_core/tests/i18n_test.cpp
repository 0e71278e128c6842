/*
 * Checks the user interface text table and the functions that read it: key lookup, filling
 * placeholders, remaking a text in another language, and converting language codes and indexes.
 * The tests over the real table walk the rows of ui_text_rows and compare them with the English
 * reference file or with the expectations written here, while the fallback test gives lookup_in a
 * small table of its own. Placeholders are filled by position and not by name, so several tests
 * guard their order in every language. Each test stands alone, but the one about process exit
 * needs a fresh process, because it depends on what was registered or built first.
 */
#include "vantorel_core/text/i18n.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "text/i18n_table.hpp"

namespace vantorel_core {
namespace {

using i18n_detail::TextRow;

// The placeholders of a text in order of appearance: every "{...}" without nested braces.
std::vector<std::string> placeholders_of(std::string_view text) {
    std::vector<std::string> found;
    // In "{p} {t}" the first pass has open at 0 and close at 2, so it stores the three characters
    // "{p}". The search then resumes at 1 and finds the next brace at 4. Repeated names are kept,
    // so "{v} {v}" gives two entries.
    for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        const std::size_t close = text.find('}', open);
        // With no closing brace after this one, no later opening brace can have one either, so the
        // scan ends. An unclosed brace therefore leaves no entry, which is why the translation
        // test also counts braces.
        if (close == std::string_view::npos)
            break;
        found.emplace_back(text.substr(open, close + 1 - open));
    }
    return found;
}

// std::count returns a signed number; the cast lets callers compare the result with a container's
// size() without mixing signedness.
std::size_t count_of(std::string_view text, char c) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

// Reads key, tab, English text; "\n" in the file stands for a line feed.
std::map<std::string, std::string> read_english_reference() {
    // If the file can't be opened, the loop below never runs and the map comes back empty, so the
    // caller has to check for that.
    std::map<std::string, std::string> texts;
    std::ifstream file(std::string(VANTOREL_TEST_FIXTURES) + "/ui_texts_en.tsv");
    std::string line;
    while (std::getline(file, line)) {
        // The emptiness check has to come first, since line[0] is read only when there is a
        // character to look at.
        if (line.empty() || line[0] == '#')
            continue;
        // Without a tab in the line, find gives npos and tab + 1 wraps to 0, so the whole line
        // becomes both key and text.
        const std::size_t tab = line.find('\t');
        std::string text = line.substr(tab + 1);
        // Two characters, the backslash and the n, shrink to one line feed at the same position,
        // so at + 1 is the first character not yet looked at.
        for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) {
            text.replace(at, 2, "\n");
        }
        // emplace keeps the entry already present, so when a key is repeated in the file its first
        // text counts.
        texts.emplace(line.substr(0, tab), std::move(text));
    }
    return texts;
}

// Compares table and reference in both directions: the loop catches repeated keys, keys the
// reference lacks and differing texts, and the size check at the end catches keys the table lacks.
TEST(I18n, TableHoldsEveryKeyOnceWithItsEnglishText) {
    const std::map<std::string, std::string> reference = read_english_reference();
    // An ASSERT and not an EXPECT, because with an empty reference every row would be reported as
    // unexpected and bury the real cause.
    ASSERT_FALSE(reference.empty()) << "the English reference table could not be read";
    std::set<std::string_view> seen;
    for (const TextRow& row : i18n_detail::ui_text_rows()) {
        EXPECT_TRUE(seen.insert(row.key).second) << "duplicate key " << row.key;
        const auto found = reference.find(std::string(row.key));
        // There is no reference text to compare with, and found must not be dereferenced at end(),
        // so the row is reported and skipped.
        if (found == reference.end()) {
            ADD_FAILURE() << "unexpected key " << row.key;
            continue;
        }
        EXPECT_EQ(row.texts[Language::English], found->second) << row.key;
    }
    // Given that every seen key was found in the reference, equal sizes mean that no reference key
    // is absent from the table. On its own the size proves little, as one extra key and one absent
    // key would cancel out.
    EXPECT_EQ(seen.size(), reference.size());
}

// A translation must repeat the English placeholders in the same order, because values are filled
// in by position. A text with "{t}" before "{p}" would put the command where the tool name
// belongs.
TEST(I18n, EveryLanguageHasEveryKeyWithTheEnglishPlaceholdersInOrder) {
    for (const TextRow& row : i18n_detail::ui_text_rows()) {
        const std::string_view english = row.texts[Language::English];
        const std::vector<std::string> expected = placeholders_of(english);
        for (std::size_t lang = 0; lang < Language::kCount; ++lang) {
            const std::string_view text = row.texts[lang];
            const std::string_view code = Language::from_index(lang).code();
            // A gap has to be looked for in the raw row: a lookup would return the English text
            // instead and hide it.
            EXPECT_FALSE(text.empty()) << row.key << " in " << code;
            EXPECT_EQ(placeholders_of(text), expected) << row.key << " in " << code << ": " << text;
            // The two brace counts catch strays that placeholders_of passes over. "{v} {" and "{v}
            // }" both give the single entry "{v}", yet each holds one brace too many.
            EXPECT_EQ(count_of(text, '{'), expected.size()) << row.key << " in " << code << ": " << text;
            EXPECT_EQ(count_of(text, '}'), expected.size()) << row.key << " in " << code << ": " << text;
        }
    }
}

// Pins, for the English texts, which keys take values, how many and in what order. Adding,
// removing or renaming a placeholder in the table needs the same change in this list; a key whose
// text has none must stay out of it.
TEST(I18n, PlaceholderKeysAreTheKnownOnes) {
    const std::map<std::string_view, std::vector<std::string>> expected = {
        {"err.no_response", {"{v}"}},
        {"err.internal", {"{v}"}},
        {"update.available", {"{v}"}},
        {"update.failed", {"{v}"}},
        {"update.failed_last_run", {"{v}", "{v}"}},
        {"save.works_again", {"{name}"}},
        {"update.downloading", {"{p}"}},
        {"login.required", {"{p}"}},
        {"perm.request", {"{p}", "{t}"}},
        {"cli.question.waiting", {"{v}"}},
        {"cli.install.prompt", {"{v}"}},
        {"perm.rerun.notice", {"{v}"}},
        {"status.responding", {"{v}"}},
        {"cli.login.prompt", {"{v}"}},
        {"status.responding_many", {"{v}", "{n}"}},
        {"editor.unsaved_discard", {"{name}"}},
        {"editor.save_failed", {"{name}", "{reason}"}},
        {"editor.line_cut_notice", {"{n}"}},
        {"editor.open_failed", {"{name}", "{reason}"}},
        {"editor.kept_from_last_run", {"{name}"}},
        {"status.processes", {"{n}"}},
        {"composer.agent_installing", {"{v}"}},
        {"composer.agent_install", {"{v}"}},
        {"composer.cli_commands", {"{v}"}},
        {"todo.clear_done", {"{n}"}},
        {"todo.progress", {"{n}", "{t}"}},
        {"ws.tab_move", {"{v}"}},
        {"cli.model_changed", {"{v}"}},
        {"toast.delete_failed", {"{p}"}},
        {"toast.account_delete_failed", {"{v}"}},
        {"toast.account_no_answer", {"{v}"}},
        {"scaffold.links_outside", {"{p}"}},
        {"scaffold.is_link", {"{p}"}},
        {"scaffold.not_created", {"{p}", "{reason}"}},
        {"codex.hint.sandbox", {"{v}"}},
        {"codex.hint.runtime", {"{v}"}},
        {"compact.started", {"{n}"}},
        {"mcp.none", {"{v}"}},
        {"mcp.servers", {"{n}"}},
        {"agent.start_failed", {"{v}", "{t}"}},
        {"agent.session_started", {"{v}"}},
        {"files.exists", {"{p}"}},
        {"files.create_failed", {"{v}"}},
        {"files.created", {"{p}"}},
        {"files.rename_failed", {"{v}"}},
        {"files.renamed", {"{p}"}},
        {"files.bad_name", {"{p}"}},
        {"files.shown_of", {"{n}", "{t}"}},
        {"reminder.now", {"{v}"}},
        {"reminder.ahead", {"{n}", "{v}"}},
        {"login.failed.start", {"{v}"}},
        {"login.failed.poll", {"{v}"}},
        {"login.failed.denied", {"{v}"}},
        {"pair.failed", {"{v}"}},
        {"sidebar.open_panes", {"{v}"}},
        {"sidebar.cli_sessions", {"{v}", "{t}"}},
        {"timeline.more_before", {"{n}"}},
        {"timeline.more_after", {"{n}"}},
        {"dash.api_error", {"{v}"}},
        {"dash.setup.step1", {"{p}"}},
        {"dash.setup.step2", {"{p}"}},
        {"dash.setup.step3", {"{p}", "{t}"}},
        {"gateway.auth_expired", {"{v}"}},
        {"gateway.error_status", {"{n}", "{v}"}},
        {"gateway.stalled", {"{n}"}},
        {"gateway.corrupt", {"{n}"}},
        {"gateway.dropped_kind", {"{v}", "{n}"}},
        {"gateway.dropped", {"{n}"}},
        {"gateway.read_failed", {"{n}", "{v}", "{t}"}},
        {"gateway.unsafe_base", {"{v}"}},
        {"gateway.connect_failed", {"{v}"}},
        {"gateway.no_events", {"{v}", "{t}"}},
        {"gateway.stream_error", {"{v}"}},
        {"perm.dock_from_pane", {"{n}", "{v}"}},
        {"turn.step_limit", {"{n}"}},
        {"turn.mcp_flooded", {"{v}"}},
        {"turn.mcp_start_failed", {"{v}"}},
        {"compact.failed", {"{v}"}},
        {"cli.error.codex_start", {"{v}"}},
        {"cli.error.claude_start", {"{v}"}},
        {"cli.error.session_ended_code", {"{v}"}},
        {"cli.error.session_ended_signal", {"{v}"}},
        {"cli.tls_warning", {"{v}"}},
        {"session.default_label", {"{n}"}},
        {"perm.note.approved", {"{v}"}},
        {"perm.note.denied", {"{v}"}},
        {"git.today.count", {"{n}"}},
        {"update.fail.apply", {"{v}"}},
        {"update.fail.restart", {"{v}"}},
        {"toast.clipboard_read_failed", {"{v}"}},
        {"toast.clipboard_write_failed", {"{v}"}},
        {"cli.line_dropped", {"{v}"}},
        {"perm.position", {"{n}", "{v}"}},
        {"cli.question.position", {"{n}", "{v}"}},
        {"cli.transcript.missing", {"{v}"}},
        {"cli.transcript.unreadable", {"{v}", "{p}"}},
        {"cli.transcript.invalid_line", {"{v}", "{p}"}},
        {"status.waiting_session", {"{v}"}},
        {"status.waiting_pane", {"{v}", "{p}"}},
        {"cli.install.failed", {"{v}", "{n}"}},
        {"perm.closed.stopped", {"{v}"}},
        {"perm.closed.ended", {"{v}"}},
        {"cli.question.closed", {"{v}"}},
        {"cli.stop.killed", {"{v}"}},
        {"toast.settings_fell_back", {"{v}"}},
        {"toast.settings_fell_back_many", {"{v}"}},
        {"toast.settings_repeated", {"{v}"}},
        {"toast.settings_unreadable_kept", {"{v}"}},
        {"toast.restored_session_shown_elsewhere", {"{v}"}},
        {"toast.settings_unreadable", {"{v}"}},
        {"turn.mcp_waiting", {"{v}"}},
        {"turn.mcp_refused", {"{v}"}},
        {"mcp.ask.title", {"{v}"}},
        {"mcp.ask.start_folder", {"{v}"}},
        {"mcp.ask.not_found", {"{v}"}},
        {"mcp.waiting", {"{v}"}},
        {"mcp.refused", {"{v}"}},
        {"mcp.unusable", {"{p}", "{v}"}},
        {"mcp.unusable.unreadable", {"{v}"}},
        {"mcp.unusable.no_command", {"{v}"}},
        {"history.trimmed", {"{n}"}},
        {"kb.taken_by_fixed", {"{v}", "{v}"}},
        {"kb.taken_by_action", {"{v}", "{v}"}},
        {"toast.keybind_no_modifier", {"{v}", "{v}", "{v}"}},
        {"toast.keybind_unknown_action", {"{v}"}},
        {"toast.keybind_unreadable", {"{v}", "{v}"}},
        {"toast.keybind_taken", {"{v}", "{v}", "{v}"}},
    };
    std::map<std::string_view, std::vector<std::string>> actual;
    for (const TextRow& row : i18n_detail::ui_text_rows()) {
        std::vector<std::string> found = placeholders_of(row.texts[Language::English]);
        // Rows without placeholders are left out, as the expected map lists none of them.
        // Comparing the whole maps then reports both an unlisted key and a listed one that lost
        // its placeholders.
        if (!found.empty())
            actual.emplace(row.key, std::move(found));
    }
    EXPECT_EQ(actual, expected);
}

// Uses a table of its own so that gaps and a repeated key can be tried, which the tests above
// forbid in the real one.
TEST(I18n, LookupFallsBackToEnglishForGaps) {
    // The texts stand in language index order: "Deutsch" is at index 10, German, and "乙" at index
    // 5, Traditional Chinese. Columns not written out in the last row are empty.
    const TextRow rows[] = {
        {"a.full", {"A", "가", "ก", "あ", "甲", "乙", "Ă", "Ai", "Á", "Ã", "Ä", "À", "अ", "ا", "А"}},
        {"a.gaps", {"English", "한국어", "", "", "", "", "", "", "", "", "Deutsch", "", "", "", ""}},
        {"a.gaps", {"shadowed", "shadowed", "shadowed"}},  // the first row of a key wins
    };
    struct Case {
        Language language;
        std::string_view key;
        std::string_view expected;
    };
    // Thai is empty in the first "a.gaps" row but "shadowed" in the second. Expecting "English"
    // shows that a gap is filled from the English column of the same row and not from a later row
    // with the same key.
    const Case cases[] = {
        {Language::English, "a.gaps", "English"},   {Language::Korean, "a.gaps", "한국어"},
        {Language::Thai, "a.gaps", "English"},      {Language::German, "a.gaps", "Deutsch"},
        {Language::Russian, "a.gaps", "English"},   {Language::Hindi, "a.full", "अ"},
        {Language::Arabic, "a.full", "ا"},          {Language::TraditionalChinese, "a.full", "乙"},
        {Language::Korean, "a.none", kMissingText}, {Language::English, "A.FULL", kMissingText},
        {Language::English, "", kMissingText},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(i18n_detail::lookup_in(rows, c.language, c.key), c.expected)
            << c.key << " in " << c.language.code();
    }
}

TEST(I18n, UnknownKeyIsMissingInEveryLanguage) {
    // The size counts UTF-8 bytes, not characters: each of the two brackets takes 3 and "missing"
    // takes 7, so 3 + 7 + 3 = 13.
    EXPECT_EQ(kMissingText.size(), 13u);
    for (std::size_t lang = 0; lang < Language::kCount; ++lang) {
        const Language language = Language::from_index(lang);
        EXPECT_EQ(i18n_lookup(language, "no.such.key"), "⟦missing⟧");
        EXPECT_EQ(i18n_lookup(language, "Settings.title"), "⟦missing⟧");  // keys are case-sensitive
        // The marker contains no braces, so the values have nowhere to go and the marker comes
        // back unchanged.
        EXPECT_EQ(i18n_lookup_with(language, "no.such.key", "x"), "⟦missing⟧");
        EXPECT_EQ(i18n_lookup_with2(language, "no.such.key", "x", "y"), "⟦missing⟧");
    }
}

TEST(I18n, LookupReturnsTheLanguagesOwnText) {
    EXPECT_EQ(i18n_lookup(Language::English, "settings.title"), "Settings");
    EXPECT_EQ(i18n_lookup(Language::Korean, "settings.title"), "설정");
    EXPECT_EQ(i18n_lookup(Language::Hindi, "settings.title"), "सेटिंग्स");
    EXPECT_EQ(i18n_lookup(Language::Hindi, "common.close"), "बंद करें");
    EXPECT_EQ(i18n_lookup(Language::Russian, "tool.error"), "Ошибка");
    // A plain lookup returns the text raw, with "{v}" still unfilled and the line feed already a
    // real one.
    EXPECT_EQ(i18n_lookup(Language::English, "err.internal"),
              "⚠ An internal error stopped this task: {v}\nPlease try again.");
    EXPECT_EQ(i18n_lookup(Language::English, "terminal.label"), "⌗ Terminal  ⌃`");
    // The result points into the static table, so it outlives any caller.
    EXPECT_EQ(i18n_lookup(Language::German, "perm.deny").data(),
              i18n_lookup(Language::German, "perm.deny").data());
}

TEST(I18n, SubstitutionFillsPlaceholdersByPosition) {
    EXPECT_EQ(i18n_lookup_with2(Language::English, "perm.request", "git", "push"),
              "🔧 git wants to run 'push' — allow?");
    // One value fills one placeholder; the second stays visible in the result and is not blanked.
    EXPECT_EQ(i18n_lookup_with(Language::English, "perm.request", "git"),
              "🔧 git wants to run '{t}' — allow?");
    EXPECT_EQ(i18n_lookup_with(Language::English, "update.downloading", "42"), "Downloading 42%");
    EXPECT_EQ(i18n_lookup_with(Language::English, "settings.title", "x"), "Settings");  // no placeholder
    // Braces brought in by the first value are what the second value replaces.
    const std::string chained = i18n_lookup_with2(Language::English, "status.responding_many", "{x}", "3");
    // The first value turns "{v} responding ×{n}" into "{x} responding ×{n}". The second pass
    // again takes the first pair of braces, now "{x}", so "3" lands there and "{n}" is left over.
    EXPECT_EQ(chained, "3 responding ×{n}");
    // In every language the two values land in English order.
    for (std::size_t lang = 0; lang < Language::kCount; ++lang) {
        const Language language = Language::from_index(lang);
        const std::string filled = i18n_lookup_with2(language, "perm.request", "<P>", "<T>");
        // If "<P>" were absent, find would give npos, which is less than nothing, and the check
        // would fail. An absent "<T>" would pass here, but its unfilled placeholder is caught by
        // the brace check that follows.
        EXPECT_LT(filled.find("<P>"), filled.find("<T>")) << language.code() << ": " << filled;
        EXPECT_EQ(filled.find('{'), std::string::npos) << language.code() << ": " << filled;
    }
}

TEST(I18n, FillFirstPlaceholderCases) {
    struct Case {
        std::string_view text;
        std::string_view value;
        std::string_view expected;
    };
    // A replacement needs a "{" with a "}" after it; the three texts lacking that come back
    // unchanged. In "{a{b}c}" the braces at 0 and 4 are paired, so "{a{b}" is replaced and "c}"
    // remains. An empty value simply removes the placeholder.
    const Case cases[] = {
        {"a {v} b", "X", "a X b"},
        {"{} tail", "X", "X tail"},
        {"{first} {second}", "X", "X {second}"},
        {"close } before { open", "X", "close } before { open"},
        {"only { open", "X", "only { open"},
        {"only } close", "X", "only } close"},
        {"", "X", ""},
        {"{v}", "", ""},
        {"{a{b}c}", "X", "Xc}"},  // the first "{" and the first "}", independently
    };
    for (const Case& c : cases)
        EXPECT_EQ(fill_first_placeholder(c.text, c.value), c.expected) << c.text;
}

// Refilling works backwards from a finished text: it finds which of the given keys has that shape
// in the source language, takes out the values and puts them into the target language's text. No
// match gives nullopt.
TEST(I18n, RefillMakesATextAgainInAnotherLanguage) {
    const std::string_view keys[] = {"common.close", "update.failed", "status.responding_many"};
    // The value "disk {full}" in the first case carries braces of its own and must come through
    // untouched, not be taken for a placeholder.
    const struct {
        std::string_view text;
        Language from, to;
        std::optional<std::string> made;
    } cases[] = {
        {"업데이트 실패: disk {full}", Language::Korean, Language::English, "Update failed: disk {full}"},
        {"닫기", Language::Korean, Language::German, std::string(i18n_lookup(Language::German, "common.close"))},
        {"Update failed: x", Language::English, Language::Korean, "업데이트 실패: x"},
        {"업데이트 실패: x", Language::English, Language::Korean, std::nullopt},  // not the English shape
        {"닫기 ", Language::Korean, Language::English, std::nullopt},          // a text without placeholders is whole
        {"something else", Language::Korean, Language::English, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(i18n_refill(c.text, c.from, c.to, keys), c.made) << c.text;
    // Two values come back in their order.
    const std::string many = i18n_lookup_with2(Language::Korean, "status.responding_many", "Claude", "3");
    // The expected text is built directly in English from the same two values, so the check holds
    // whatever the wording is. A nullopt result would compare unequal and fail.
    EXPECT_EQ(i18n_refill(many, Language::Korean, Language::English, keys),
              i18n_lookup_with2(Language::English, "status.responding_many", "Claude", "3"));
}

// Detached threads (a command-line agent's output reader) may look texts up while the process exits: the
// tables outlive the static destructors. The exit handler is registered before the tables are built, so it runs
// after their destructors would have run.
TEST(I18nDeathTest, LookupsStillWorkWhileTheProcessExits) {
    // The threadsafe style runs the test program anew for the child process, so no earlier test
    // there has already looked a text up. A plain fork would inherit tables already built, and the
    // order this test relies on would be lost.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's exit code tells the outcomes apart: 0 for a correct text during exit, 3 for a
    // wrong one in the handler, 4 for an empty text before exit begins.
    EXPECT_EXIT(
        {
            std::atexit([] {
                // Exit handlers and static destructors run in reverse order of registration, so
                // anything built by the later lookup would already be destroyed when this line
                // runs.
                const bool same = i18n_lookup(Language::German, "update.failed") == "Aktualisierung fehlgeschlagen: {v}";
                // _Exit ends the process at once with the handler's own verdict. Merely returning
                // would let the status 0 passed to std::exit stand, and a wrong text would go
                // unnoticed.
                std::_Exit(same ? 0 : 3);
            });
            if (i18n_lookup(Language::German, "update.failed").empty()) std::_Exit(4);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(I18n, LanguageFromCode) {
    struct Case {
        std::string_view code;
        Language expected;
    };
    // Codes match exactly, including case and spaces, and an unmatched one gives English. "zh-tw"
    // and "zh-hk" are further codes for Traditional Chinese, whereas "zh-cn" is not accepted for
    // Simplified Chinese and falls back too.
    const Case cases[] = {
        {"en", Language::English},
        {"ko", Language::Korean},
        {"th", Language::Thai},
        {"ja", Language::Japanese},
        {"zh", Language::SimplifiedChinese},
        {"zh-hant", Language::TraditionalChinese},
        {"zh-tw", Language::TraditionalChinese},
        {"zh-hk", Language::TraditionalChinese},
        {"vi", Language::Vietnamese},
        {"id", Language::Indonesian},
        {"es", Language::Spanish},
        {"pt", Language::Portuguese},
        {"de", Language::German},
        {"fr", Language::French},
        {"hi", Language::Hindi},
        {"ar", Language::Arabic},
        {"ru", Language::Russian},
        {"", Language::English},
        {"KO", Language::English},
        {"ZH-TW", Language::English},
        {"zh-HK", Language::English},
        {"zh-cn", Language::English},
        {"ko-KR", Language::English},
        {"ko ", Language::English},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Language::from_code(c.code), c.expected) << "'" << c.code << "'";
}

// Index and code must each lead back to the same language. The reverse doesn't hold for every
// accepted code: "zh-tw" gives Traditional Chinese, whose own code is "zh-hant".
TEST(I18n, CodesRoundTripByIndex) {
    for (std::size_t i = 0; i < Language::kCount; ++i) {
        const Language language = Language::from_index(i);
        EXPECT_EQ(language.index(), i);
        EXPECT_EQ(Language::from_code(language.code()), language) << language.code();
    }
    // The loop would still pass if two languages swapped places, so one index is pinned. The
    // table's text columns follow these indexes, and a swap would show the wrong language's texts.
    EXPECT_EQ(Language::from_index(5).code(), "zh-hant");
    // The 15 languages use indexes 0 to 14, so 15 is the first one out of range and gives English,
    // as does a default-constructed Language.
    EXPECT_EQ(Language::from_index(15), Language::English);
    EXPECT_EQ(Language{}.code(), "en");
}

}  // namespace
}  // namespace vantorel_core
