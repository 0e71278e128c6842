/*
 * Checks how a message's text is split into an ordered list of segments. Each case runs
 * parse_segments and compares the dump, one string per segment, with the expected list. Spans in
 * ⟦…⟧ marks are cut out first come, first served, and the text between them is read as blocks such
 * as paragraphs, lists, code and tool cards. Outputs are then matched to the cards above them, and
 * white space that holds nothing else gives no segment.
 */
#include "conversation/message_parser.hpp"

#include <gtest/gtest.h>

#include "segment_dump.hpp"

namespace vantorel::conversation {
namespace {

using testing::dump;

struct Case {
    const char* name;
    std::string text;
    // One entry per segment in order, so a blank text expects an empty list rather than one empty
    // Text.
    std::vector<std::string> expected;
};

void run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(dump(parse_segments(c.text)), c.expected) << c.name;
        // The views and the selection copy parse independently; equal texts give equal lists.
        EXPECT_EQ(parse_segments(c.text), parse_segments(c.text)) << c.name;
    }
}

TEST(ParseSegments, EmptyAndBlankTexts) {
    run({
        {"empty", "", {}},
        {"blank", " \n\t \r\n", {}},
        {"only a suggestion block", "⟦suggest⟧a | b⟦/suggest⟧", {}},
    });
}

// The content of a span is trimmed and kept as it is, so markers inside it are not read again. A
// closer without an opener is plain text.
TEST(ParseSegments, ThinkingSpans) {
    run({
        {"between paragraphs", "one\n⟦think⟧ hmm ⟦/think⟧\ntwo",
         {"Text \"one\"", "Thinking \"hmm\"", "Text \"two\""}},
        {"blank span disappears", "a\n⟦think⟧ \n ⟦/think⟧\nb", {"Text \"a\"", "Text \"b\""}},
        {"holds a tool opener literally", "⟦think⟧x ⟦tool_out⟧ y⟦/think⟧", {"Thinking \"x ⟦tool_out⟧ y\""}},
        {"stray closer stays text", "a ⟦/think⟧ b", {"Text \"a ⟦/think⟧ b\""}},
    });
}

// A span goes to the first card above it that is still open, and closes it. With cards a and b,
// the first span fills a and the second fills b; a third would stand alone, as ToolOutput or, for
// an error, as Alert. A card never takes a span that came before it.
TEST(ParseSegments, ToolOutputsAttachToCardsInOrder) {
    run({
        {"one card", "🔧 read_file\n⟦tool_out⟧\n contents \n⟦/tool_out⟧", {"Tool \"read_file\" out=\"contents\""}},
        {"error then plain over two cards", "🔧 a\n🔧 b\n⟦tool_err⟧boom⟦/tool_err⟧⟦tool_out⟧ok⟦/tool_out⟧",
         {"Tool \"a\" err=\"boom\"", "Tool \"b\" out=\"ok\""}},
        {"cards interleaved with spans", "🔧 a\n⟦tool_out⟧1⟦/tool_out⟧\n🔧 b\n⟦tool_out⟧2⟦/tool_out⟧",
         {"Tool \"a\" out=\"1\"", "Tool \"b\" out=\"2\""}},
        {"surplus span stands alone", "🔧 a\n⟦tool_out⟧1⟦/tool_out⟧⟦tool_err⟧2⟦/tool_err⟧⟦tool_out⟧3⟦/tool_out⟧",
         {"Tool \"a\" out=\"1\"", "Alert \"2\"", "ToolOutput \"3\""}},
        {"no card before", "⟦tool_out⟧x⟦/tool_out⟧\n⟦tool_err⟧y⟦/tool_err⟧", {"ToolOutput \"x\"", "Alert \"y\""}},
        // The alert draws its own mark: a warning that brings one along (the agents' stderr notices) shows one.
        {"a warning with its own mark", "⟦tool_err⟧⚠️ Claude: ERROR x⟦/tool_err⟧", {"Alert \"Claude: ERROR x\""}},
        {"the mark without its variation selector", "⟦tool_err⟧⚠ y⟦/tool_err⟧", {"Alert \"y\""}},
        {"card after an orphan output", "⟦tool_out⟧x⟦/tool_out⟧\n🔧 a\n⟦tool_out⟧y⟦/tool_out⟧",
         {"ToolOutput \"x\"", "Tool \"a\" out=\"y\""}},
        // A call that finished without output (a silent command, a file change) closes its card empty.
        {"blank span closes its card empty", "🔧 a\n⟦tool_out⟧  ⟦/tool_out⟧⟦tool_out⟧z⟦/tool_out⟧",
         {"Tool \"a\" out=\"\"", "ToolOutput \"z\""}},
        {"blank error span fails its card", "🔧 a\n🔧 b\n⟦tool_err⟧⟦/tool_err⟧⟦tool_out⟧ok⟦/tool_out⟧",
         {"Tool \"a\" err=\"\"", "Tool \"b\" out=\"ok\""}},
        {"blank span without an open card adds nothing", "⟦tool_out⟧ ⟦/tool_out⟧\n🔧 a", {"Tool \"a\""}},
        // Stored before empty spans were written: a call without a span leaves its result to the next card.
        {"a text stored without empty spans reads as before", "🔧 a\n🔧 b\n⟦tool_out⟧x⟦/tool_out⟧",
         {"Tool \"a\" out=\"x\"", "Tool \"b\""}},
        {"output line does not fill the card", "🔧 a\n↳ done\n⟦tool_out⟧z⟦/tool_out⟧",
         {"Tool \"a\" out=\"z\"", "ToolOutput \"done\""}},
    });
}

// The opener that comes first in the text decides the kind, and its own closer ends the span. In
// the last case ⟦/think⟧ ends the thinking although a ⟦tool_err⟧ stands open inside it.
TEST(ParseSegments, NearestOpenerWinsAndOwnsTheOthers) {
    run({
        {"tool output first", "⟦tool_out⟧a ⟦think⟧b⟦/think⟧ c⟦/tool_out⟧ d",
         {"ToolOutput \"a ⟦think⟧b⟦/think⟧ c\"", "Text \" d\""}},
        {"error first, plain closer inside", "⟦tool_err⟧e ⟦tool_out⟧o⟦/tool_out⟧ f⟦/tool_err⟧",
         {"Alert \"e ⟦tool_out⟧o⟦/tool_out⟧ f\""}},
        {"think first", "x\n⟦think⟧t ⟦tool_err⟧⟦/think⟧\n⟦tool_err⟧bad⟦/tool_err⟧",
         {"Text \"x\"", "Thinking \"t ⟦tool_err⟧\"", "Alert \"bad\""}},
    });
}

// Without a closer the rest of the message belongs to the span, list items and fences included,
// and is trimmed at both ends.
TEST(ParseSegments, UnclosedSpanRunsToTheEnd) {
    run({
        {"prose then unclosed output", "intro\n⟦tool_out⟧ rest\n- item\n```\n",
         {"Text \"intro\"", "ToolOutput \"rest\\n- item\\n```\""}},
        {"unclosed think", "⟦think⟧ still thinking", {"Thinking \"still thinking\""}},
    });
}

// No block state crosses a span. The fence opened before it ends there, so "code2" is prose, and
// the fence that was meant to close now opens a new block holding "after".
TEST(ParseSegments, BlocksStartAfreshAfterASpan) {
    run({
        {"fence opened before a span", "```\ncode1\n⟦think⟧t⟦/think⟧\ncode2\n```\nafter",
         {"Code \"code1\"", "Thinking \"t\"", "Text \"code2\"", "Code \"after\""}},
        {"list split by a span", "- a\n⟦think⟧t⟦/think⟧\n- b",
         {"List {0 • \"a\"}", "Thinking \"t\"", "List {0 • \"b\"}"}},
    });
}

// The cut runs from the last suggestion opener to the end of the text, so a tail behind the block
// goes too and an earlier block stays as text. White space is trimmed at the end, while the first
// line keeps its indentation.
TEST(ParseSegments, SuggestionBlocksAndCleanUp) {
    run({
        {"prose behind the block is dropped", "answer\n⟦suggest⟧next⟦/suggest⟧ tail", {"Text \"answer\""}},
        {"two blocks: only the last is cut", "first\n⟦suggest⟧x⟦/suggest⟧\nmid\n⟦suggest⟧y⟦/suggest⟧",
         {"Text \"first\\n⟦suggest⟧x⟦/suggest⟧\\nmid\""}},
        {"trailing white space without a block", "  indented\n\n \t", {"Text \"  indented\""}},
        {"agent tag blocks removed", "<system-reminder>secret</system-reminder>hello", {"Text \"hello\""}},
        {"CR LF like LF", "a\r\nb\r\n- x\r\n🔧 t\r\n", {"Text \"a\\nb\"", "List {0 • \"x\"}", "Tool \"t\""}},
    });
}

}  // namespace
}  // namespace vantorel::conversation
