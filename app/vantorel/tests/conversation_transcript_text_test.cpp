/*
 * Checks three conversions of conversation data into plain text: chat messages into the history
 * for the agent, a plan's JSON into lines with a status glyph, and a patch into the base names of
 * its files. Each test is a table of inputs and exact outputs, with the case name printed on
 * failure. White space in the expected texts is part of the check.
 */
#include "conversation/transcript_text.hpp"

#include <gtest/gtest.h>

namespace vantorel::conversation {
namespace {

using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

std::vector<std::string> dump(const std::vector<agent::AgentMessage>& history) {
    std::vector<std::string> out;
    for (const agent::AgentMessage& m : history) {
        // Every converted message must hold a single part. The check does not stop the loop, so
        // the text comparison still reports what came out.
        EXPECT_EQ(m.parts.size(), 1u);
        out.push_back(std::string(agent::role_name(m.role)) + ": " + agent::concat_text_parts(m));
    }
    return out;
}

TEST(StripThinkBlocks, Messages) {
    struct Case {
        const char* name;
        std::vector<ChatMessage> messages;
        std::vector<std::string> expected;
    };
    const auto A = [](std::string t) { return ChatMessage{ChatRole::Assistant, std::move(t)}; };
    const auto U = [](std::string t) { return ChatMessage{ChatRole::User, std::move(t)}; };
    // Assistant text loses its thinking, its suggestion block and its trailing white space, and a
    // message left empty is dropped. User text is passed on as typed, markers included, unless it
    // is blank. Removing a span joins what stood around it, so "before ", and " after" keep both
    // spaces.
    const std::vector<Case> cases = {
        {"closed span keeps the white space around it", {A("before ⟦think⟧x⟦/think⟧ after")},
         {"Assistant: before  after"}},
        {"unclosed span drops the rest", {A("keep ⟦think⟧ never closed\nmore")}, {"Assistant: keep"}},
        {"two spans", {A("a⟦think⟧1⟦/think⟧b⟦think⟧2⟦/think⟧c")}, {"Assistant: abc"}},
        {"only thinking is skipped", {A("⟦think⟧x⟦/think⟧  "), U("next")}, {"User: next"}},
        {"blank user message is skipped", {U(" \n\t"), A("hi")}, {"Assistant: hi"}},
        {"user text passes unchanged", {U("  ⟦think⟧x⟦/think⟧ \n")}, {"User:   ⟦think⟧x⟦/think⟧ \n"}},
        {"suggestion block and what follows go", {A("answer\n⟦suggest⟧a | b⟦/suggest⟧ tail")}, {"Assistant: answer"}},
        {"assistant trailing white space goes", {A("text  \n\n")}, {"Assistant: text"}},
        {"tool activity stays", {A("🔧 bash\n⟦tool_out⟧ok⟦/tool_out⟧")}, {"Assistant: 🔧 bash\n⟦tool_out⟧ok⟦/tool_out⟧"}},
        {"order and roles kept", {U("q"), A("a"), U("q2")}, {"User: q", "Assistant: a", "User: q2"}},
    };
    for (const Case& c : cases) EXPECT_EQ(dump(strip_think_blocks(c.messages)), c.expected) << c.name;
}

TEST(PlanStepsText, Steps) {
    struct Case {
        const char* name;
        const char* steps_json;
        std::vector<std::string> expected;
    };
    // The text comes from the first key present in the order step, content, text, title. A step of
    // 3 therefore hides the title and leaves an empty text. Such an empty step is dropped while
    // pending but kept when finished, as the bare glyph "☑ ".
    const std::vector<Case> cases = {
        {"content wins over title", R"([{"content":"c","title":"t"}])", {"☐ c"}},
        {"first key present decides even when not a string", R"([{"step":3,"title":"t","status":"done"}])", {"☑ "}},
        {"key order step, content, text, title", R"([{"title":"t","text":"x"}])", {"☐ x"}},
        {"plain string", R"(["write tests"])", {"☐ write tests"}},
        {"line feeds become spaces", R"([{"step":"a\nb"}])", {"☐ a b"}},
        {"current step", R"([{"step":"s","status":"in_progress"},{"step":"r","status":"running"}])", {"▸ s", "▸ r"}},
        {"status compared exactly", R"([{"step":"s","status":"DONE"},{"step":"u","status":7}])", {"☐ s", "☐ u"}},
        {"finished steps", R"([{"step":"a","status":"done"},{"step":"b","status":"completed"}])", {"☑ a", "☑ b"}},
        {"pending step without text is skipped", R"([{"status":"pending"}, 5, {"step":"x"}])", {"☐ x"}},
        {"completed step without text keeps its glyph", R"([{"status":"completed"}])", {"☑ "}},
        {"no array", R"({"step":"x"})", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plan_steps_text(vantorel_core::Json::parse(c.steps_json)), c.expected) << c.name;
}

TEST(PatchFileList, FileLines) {
    struct Case {
        const char* name;
        const char* patch;
        std::vector<std::string> expected;
    };
    // A line counts when, after its indent, it starts with one of the markers followed by a space,
    // so "*** Update File:x" gives nothing. The name is what follows the last slash: "dir/" gives
    // an empty name, and a carriage return at the end is not part of it.
    const std::vector<Case> cases = {
        {"nested update gives the base name", "*** Begin Patch\n*** Update File: src/a/b.rs\n@@\n-x\n+y\n*** End Patch",
         {"b.rs"}},
        {"add then delete in order", "*** Add File: new.txt\n+hi\n*** Delete File: old/gone.md\n", {"new.txt", "gone.md"}},
        {"moved file named twice", "*** Update File: a/x.c\n*** Move to: b/y.c\n", {"x.c", "y.c"}},
        {"indented line", "   *** Update File: deep/z.h\r\n", {"z.h"}},
        {"backslash is no separator", "*** Add File: C:\\dir\\f.txt", {"C:\\dir\\f.txt"}},
        {"trailing slash yields an empty name", "*** Delete File: dir/", {""}},
        {"no file lines", "--- a\n+++ b\n*** Update File:x", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(patch_file_list(c.patch), c.expected) << c.name;
}

}  // namespace
}  // namespace vantorel::conversation
