// The shown tail of a long answer: wherever it starts, every line from there reads as the whole text reads
// it (code stays code, prose stays prose, a table stays a table), and the text itself is never changed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent/bridge/event_text.hpp"
#include "conversation/message_parser.hpp"
#include "conversation/shown_text.hpp"
#include "segment_dump.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::conversation {
namespace {

using testing::dump;

std::string lines(const std::string& pattern, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        std::string line = pattern;
        const std::size_t at = line.find('#');
        if (at != std::string::npos) line.replace(at, 1, std::to_string(i));
        out += line + "\n";
    }
    return out;
}

// Whether `tail`, a segment drawn from a line inside `whole`'s segment, draws the end of that same segment
// the way the whole text draws it.
bool continues(const Segment& whole, const Segment& tail) {
    if (whole.index() != tail.index()) return false;
    if (whole == tail) return true;
    const auto ends_with = [](const std::string& a, const std::string& b) { return a.ends_with(b); };
    if (const auto* t = std::get_if<segment::Text>(&tail)) return ends_with(std::get<segment::Text>(whole).text, t->text);
    if (const auto* t = std::get_if<segment::Code>(&tail)) return ends_with(std::get<segment::Code>(whole).text, t->text);
    if (const auto* t = std::get_if<segment::Quote>(&tail)) return ends_with(std::get<segment::Quote>(whole).text, t->text);
    if (const auto* t = std::get_if<segment::Thinking>(&tail))
        return ends_with(std::get<segment::Thinking>(whole).text, t->text);
    if (const auto* t = std::get_if<segment::List>(&tail)) {
        const auto& items = std::get<segment::List>(whole).items;
        return t->items.size() <= items.size() && std::equal(t->items.rbegin(), t->items.rend(), items.rbegin());
    }
    if (const auto* t = std::get_if<segment::Table>(&tail)) {
        const auto& table = std::get<segment::Table>(whole);
        return t->header == table.header && t->alignments == table.alignments && t->rows.size() <= table.rows.size() &&
               std::equal(t->rows.rbegin(), t->rows.rend(), table.rows.rbegin());
    }
    return false;
}

// Empty when the tail draws as the whole draws those lines; else what differs.
std::string tail_difference(const std::vector<Segment>& whole, const std::vector<Segment>& tail) {
    if (tail.size() > whole.size()) return "the tail has more segments than the whole";
    const std::size_t first = whole.size() - tail.size();
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const Segment& w = whole[first + i];
        const bool same = i == 0 ? continues(w, tail[i]) : w == tail[i];
        if (!same) return "segment " + std::to_string(i) + ": whole " + dump(w) + " / tail " + dump(tail[i]);
    }
    return {};
}

struct Fixture {
    const char* name;
    std::string text;
};

std::vector<Fixture> fixtures() {
    return {
        {"python fence between prose",
         "Here is the module:\n\n```python\n" + lines("    row_# = compute(#)  # a row", 30) +
             "```\n\n**After the code** the [docs](https://example.com/d) say more.\n\n```bash\n"
             "echo second block\n```\n\nClosing prose line.\n"},
        {"bash fence with blank lines", "Run:\n```bash\necho one\n\necho two\n\n```\nDone.\n"},
        {"fence inside a list",
         "1. First step\n2. Run this:\n   ```bash\n" + lines("   echo #", 6) + "   ```\n3. Last step\n- and a bullet\n"},
        {"unclosed fence", "Start\n```python\n" + lines("x_# = #", 8)},
        {"fence closed by a fence line with a language", "a\n```js\nlet a = 1;\n```js\nafter\n"},
        {"table around prose", "Intro\n| a | b |\n|:--|--:|\n" + lines("| r# | v# |", 6) + "After the table\n"},
        {"quote and list", "> one\n> two\n> three\n\n- x\n- y\n  - z\n1. n\n"},
        {"thinking span with a fence", "⟦think⟧plan\n```\ncode in thought\n```\nmore⟦/think⟧\nAnswer:\n```c\nint x;\n```\n"},
    };
}

// Every line of every fixture as the place a tail starts: what the tail needs in front of it makes it draw
// those lines as the whole text draws them.
TEST(ShownTail, EveryStartReadsAsTheWholeText) {
    for (const Fixture& f : fixtures()) {
        const std::vector<Segment> whole = parse_segments(f.text);
        std::size_t line = 0;
        for (std::size_t offset = 0; offset <= f.text.size(); offset = f.text.find('\n', offset) + 1, ++line) {
            const TailStart start = message_tail_start(f.text, offset);
            ASSERT_GE(start.at, offset) << f.name;
            const std::string shown = start.reopen + f.text.substr(start.at);
            EXPECT_EQ(tail_difference(whole, parse_segments(shown)), "")
                << f.name << ", tail from line " << line << ": " << testing::quoted(shown.substr(0, 60));
            if (f.text.find('\n', offset) == std::string::npos) break;
        }
    }
}

// The places worth naming: what goes in front of the tail there.
TEST(ShownTail, ReopensWhatIsOpenWhereTheTailStarts) {
    struct Case {
        const char* name;
        std::string text;
        std::string from_line;  // the tail starts at the first line that begins with this
        std::string reopen;
        std::string first_shown;  // what the shown text then starts with
    };
    const std::vector<Case> cases = {
        {"inside a python fence", "p\n```python\na = 1\nb = 2\n```\n", "b = 2", "```python\n", "```python\nb = 2"},
        {"on the closing line", "p\n```python\na = 1\n```\nafter\n", "```\nafter", "", "after"},
        {"after the fence", "p\n```python\na = 1\n```\nafter\n", "after", "", "after"},
        {"inside a fence in a list", "1. x\n   ```bash\n   echo a\n   echo b\n   ```\n", "   echo b", "   ```bash\n",
         "   ```bash\n   echo b"},
        {"inside an unclosed fence", "p\n```\nc1\nc2\n", "c2", "```\n", "```\nc2"},
        {"among table rows", "| h | i |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n", "| 3", "| h | i |\n|---|---|\n",
         "| h | i |\n|---|---|\n| 3"},
        {"on the separator", "| h | i |\n|---|---|\n| 1 | 2 |\n", "|---", "| h | i |\n", "| h | i |\n|---|"},
        {"inside a thinking span", "⟦think⟧a\nb\nc⟦/think⟧\nd\n", "c", "⟦think⟧", "⟦think⟧c"},
        {"in prose", "one\ntwo\nthree\n", "two", "", "two"},
    };
    for (const Case& c : cases) {
        const std::size_t offset = c.text.find("\n" + c.from_line) + 1;
        ASSERT_NE(offset, 0u) << c.name;
        const TailStart start = message_tail_start(c.text, offset);
        EXPECT_EQ(start.reopen, c.reopen) << c.name;
        EXPECT_TRUE((start.reopen + c.text.substr(start.at)).starts_with(c.first_shown)) << c.name;
    }
}

// A long answer shows its marker and a tail of at most the pane bound that starts at a line, reopening the
// fence the cut fell into; asked for whole, it is the text itself. The text is never changed.
TEST(ShownTail, ALongAnswerShowsItsMarkerAndAReadableTail) {
    const std::string whole = "Intro prose.\n\n```python\n" + lines("value_# = compute(#)  # python row", 1400) +
                              "```\n\n**After the code** see [docs](https://example.com).\n\n```bash\n"
                              "echo second block\n```\n\nClosing prose line.\n";
    ASSERT_GT(whole.size(), agent::kPaneMessageMaxBytes);
    const vantorel_core::Language english = vantorel_core::Language::English;
    std::string storage;
    const std::string shown(shown_message_text(english, whole, LongText::Tail, storage));
    const std::string marker(vantorel_core::i18n_lookup(english, "timeline.cut_marker"));
    ASSERT_TRUE(shown.starts_with(marker + "\n\n```python\nvalue_")) << shown.substr(0, 200);
    const std::optional<ShownCut> cut = shown_cut(whole);
    ASSERT_TRUE(cut);
    EXPECT_EQ(whole.size() - cut->keep_from <= agent::kPaneMessageTailBytes, true);
    EXPECT_EQ(whole[cut->keep_from - 1], '\n');

    const std::vector<Segment> segments = parse_segments(shown);
    ASSERT_GE(segments.size(), 2u);
    EXPECT_EQ(dump(segments[0]), "Text " + testing::quoted(marker));
    const std::vector<Segment> tail(segments.begin() + 1, segments.end());
    EXPECT_EQ(tail_difference(parse_segments(whole), tail), "");
    EXPECT_EQ(dump(tail.back()), "Text \"Closing prose line.\"");
    EXPECT_EQ(dump(tail[tail.size() - 2]), "Code \"echo second block\"");

    EXPECT_EQ(shown_message_text(english, whole, LongText::Whole, storage), whole);
    const std::string short_text = "```python\nx\n```\n";
    EXPECT_EQ(shown_message_text(english, short_text, LongText::Tail, storage), short_text);
    EXPECT_FALSE(shown_cut(short_text));
}

// Every line of every fixture as the place a cut falls: each segment of the shown tail names the segment of
// the whole text it draws the end of (its copy button copies that one); the marker's own paragraph names
// none, and joined to the paragraph the cut fell into it names that paragraph.
TEST(WholeSegmentIndex, EachTailSegmentNamesItsBlockInTheWholeText) {
    const std::string marker(vantorel_core::i18n_lookup(vantorel_core::Language::English, "timeline.cut_marker"));
    for (const Fixture& f : fixtures()) {
        const std::vector<Segment> whole = parse_segments(f.text);
        for (std::size_t offset = 0; offset < f.text.size(); offset = f.text.find('\n', offset) + 1) {
            const TailStart start = message_tail_start(f.text, offset);
            const std::vector<Segment> shown =
                parse_segments(marker + "\n\n" + start.reopen + f.text.substr(start.at));
            ASSERT_FALSE(shown.empty());
            // The marker is a paragraph of its own, or the start of the paragraph the cut fell into.
            std::vector<Segment> drawn = shown;
            std::size_t first = 1;
            if (std::get<segment::Text>(drawn[0]).text == marker) {
                EXPECT_EQ(whole_segment_index(shown, whole, 0, marker), std::nullopt) << f.name << " @" << offset;
            } else {
                std::string& text = std::get<segment::Text>(drawn[0]).text;
                text.erase(0, text.find_first_not_of('\n', marker.size()));
                first = 0;
            }
            for (std::size_t i = first; i < shown.size(); ++i) {
                const std::optional<std::size_t> in_whole = whole_segment_index(shown, whole, i, marker);
                ASSERT_TRUE(in_whole) << f.name << " @" << offset << " segment " << i;
                EXPECT_TRUE(i <= 1 ? continues(whole[*in_whole], drawn[i]) : whole[*in_whole] == drawn[i])
                    << f.name << " @" << offset << " segment " << i << ": " << dump(drawn[i]) << " / "
                    << dump(whole[*in_whole]);
            }
            if (f.text.find('\n', offset) == std::string::npos) break;
        }
    }
}

// The cases the count from the end must step over: a tool output whose card the cut left out stands alone
// in the tail, and a tail that starts inside a paragraph joins the marker's.
TEST(WholeSegmentIndex, StepsOverOutputsWhoseCardWasCut) {
    const std::string marker = "[earlier part hidden]";
    const std::vector<Segment> whole = {segment::Text{"intro"}, segment::Tool{"bash", "ok", false},
                                        segment::Code{"x"}, segment::Text{"end"}};
    struct Case {
        const char* name;
        std::vector<Segment> shown;
        std::vector<std::optional<std::size_t>> expected;
    };
    const std::vector<Case> cases = {
        {"an output alone, then the rest",
         {segment::Text{marker}, segment::ToolOutputBlock{"ok"}, segment::Code{"x"}, segment::Text{"end"}},
         {std::nullopt, std::nullopt, 2, 3}},
        {"an error output alone",
         {segment::Text{marker}, segment::Alert{"failed"}, segment::Code{"x"}, segment::Text{"end"}},
         {std::nullopt, std::nullopt, 2, 3}},
        {"the marker joined to the paragraph the cut fell into", {segment::Text{marker + "\n\nd"}}, {3}},
        {"a tail of the last paragraph only", {segment::Text{marker}, segment::Text{"end"}}, {std::nullopt, 3}},
        {"a block the whole text does not end with", {segment::Text{marker}, segment::List{}}, {std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(whole_segment_index(c.shown, whole, i, marker), c.expected[i]) << c.name << " segment " << i;
        EXPECT_EQ(whole_segment_index(c.shown, whole, c.shown.size(), marker), std::nullopt) << c.name;
    }
}

}  // namespace
}  // namespace vantorel::conversation
