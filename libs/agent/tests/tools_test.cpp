/*
 * Checks how tool sources are combined: ToolBox joins two sources into one list and picks which of
 * them serves a call, and GuardedTools puts an approval question before the calls that need one.
 * NamedSource stands for a source and RecordingHook for the user; both write down what reaches
 * them. The tests read those records after the call, to see where it went, what was asked and
 * whether it ran.
 */
#include "agent/tools/tools.hpp"

#include <gtest/gtest.h>

#include "agent/tools/approval.hpp"

namespace agent {
namespace {

// A source that lists fixed names and answers every call with "<source>:<name>".
class NamedSource : public ToolSource {
  public:
    NamedSource(std::string label, std::vector<std::string> names)
        : label_(std::move(label)), names_(std::move(names)) {}
    std::vector<ToolSpec> list_tools() override {
        std::vector<ToolSpec> specs;
        for (const auto& name : names_)
            specs.push_back({name, label_ + " tool", Json::object()});
        return specs;
    }
    ToolOutput call_tool(std::string_view name, const Json& arguments) override {
        calls.push_back(std::string(name) + " " + arguments.dump());
        // An unlisted name is still recorded and answered, with the error flag set, so a test can
        // tell which source got a call that no source lists.
        bool known = std::find(names_.begin(), names_.end(), name) != names_.end();
        return {label_ + ":" + std::string(name), !known};
    }
    std::vector<std::string> calls;

  private:
    std::string label_;
    std::vector<std::string> names_;
};

class RecordingHook : public ApprovalHook {
  public:
    explicit RecordingHook(bool answer) : answer_(answer) {}
    bool approve(std::string_view tool_name, std::string_view summary) override {
        // Tool name and summary are joined by a bar, so one string comparison checks both; an
        // empty summary still leaves "bash|".
        asked.push_back(std::string(tool_name) + "|" + std::string(summary));
        return answer_;
    }
    std::vector<std::string> asked;

  private:
    bool answer_;
};

std::vector<std::string> names_of(const std::vector<ToolSpec>& specs) {
    std::vector<std::string> names;
    for (const auto& tool_spec : specs)
        names.push_back(tool_spec.name);
    return names;
}

TEST(ToolBox, ListsFirstThenSecondAndNestedBoxesKeepTheOrder) {
    NamedSource builtin("builtin", {"read_file", "bash"});
    NamedSource workspace("workspace", {"kanban_add", "bash"});
    NamedSource mcp("mcp", {"git__status"});
    ToolBox inner(builtin, workspace);
    // A ToolBox is itself a source, so three sources are joined by nesting. A name listed twice,
    // as bash is here, stays in the list twice.
    ToolBox outer(inner, mcp);
    EXPECT_EQ(names_of(outer.list_tools()),
              (std::vector<std::string>{"read_file", "bash", "kanban_add", "bash", "git__status"}));
}

TEST(ToolBox, RoutesByTheFirstSourcesListOnly) {
    struct Case {
        const char* name;
        const char* expected_text;
        bool expected_error;
    } cases[] = {
        {"bash", "builtin:bash", false},  // listed by both: the first serves it
        {"kanban_add", "workspace:kanban_add", false},
        {"git__status", "mcp:git__status", false},
        {"unknown", "mcp:unknown", true},  // the last source's own answer for unknown names
        {"Bash", "mcp:Bash", true},        // compared byte for byte
    };
    for (const auto& c : cases) {
        // The sources are built anew for each row, since their call records would otherwise carry
        // over to the next one.
        NamedSource builtin("builtin", {"read_file", "bash"});
        NamedSource workspace("workspace", {"kanban_add", "bash"});
        NamedSource mcp("mcp", {"git__status"});
        ToolBox inner(builtin, workspace);
        ToolBox outer(inner, mcp);
        // The outer box finds the name in the inner box's list or passes the call to mcp. The
        // inner box does the same with builtin and workspace, so "bash" stops at builtin, while
        // "unknown" falls through to mcp.
        ToolOutput output = outer.call_tool(c.name, Json{{"x", 1}});
        EXPECT_EQ(output.text, c.expected_text) << c.name;
        EXPECT_EQ(output.is_error, c.expected_error) << c.name;
        // The text already names the source that answered; this also proves that workspace was not
        // called on the side in the rows another source serves.
        EXPECT_TRUE(workspace.calls.empty() || std::string(c.expected_text).rfind("workspace", 0) == 0)
            << c.name;
    }
}

TEST(GuardedTools, AsksOnlyForTheGuardedToolsWithTheirSummaries) {
    struct Case {
        const char* name;
        Json arguments;
        const char* expected_question;  // empty: the hook is not asked
    } cases[] = {
        {"bash", Json{{"command", "ls -la"}}, "bash|ls -la"},
        {"bash", Json{{"command", 5}}, "bash|"},
        {"bash", Json::array(), "bash|"},
        {"write_file", Json{{"path", "a.txt"}, {"content", "x"}}, "write_file|write_file: a.txt"},
        {"edit_file", Json{{"path", nullptr}}, "edit_file|edit_file: "},
        {"read_file", Json{{"path", "a.txt"}}, ""},
        {"BASH", Json{{"command", "ls"}}, ""},
        {"git__push", Json::object(), ""},
    };
    for (const auto& c : cases) {
        NamedSource tools("t", {"bash", "write_file", "edit_file", "read_file", "BASH", "git__push"});
        RecordingHook hook(true);
        GuardedTools guarded(tools, hook);
        ToolOutput output = guarded.call_tool(c.name, c.arguments);
        std::vector<std::string> expected;
        // A first character of NUL means an empty text, so the expected list stays empty and the
        // hook must not have been asked. "bash|" is different: it was asked, with an empty
        // summary.
        if (*c.expected_question)
            expected.push_back(c.expected_question);
        EXPECT_EQ(hook.asked, expected) << c.name;
        EXPECT_EQ(output.text, std::string("t:") + c.name) << c.name;
        // The hook says yes to everything here, so the call runs once whether or not it was asked
        // about.
        EXPECT_EQ(tools.calls.size(), 1u) << c.name;
    }
}

TEST(GuardedTools, RefusalReturnsAnErrorAndDoesNotRun) {
    struct Case {
        const char* name;
        Json arguments;
        const char* expected_text;
    } cases[] = {
        {"write_file", Json{{"path", "a.txt"}}, "사용자가 거부함: write_file: a.txt"},
        {"bash", Json{{"command", "rm -rf build"}}, "사용자가 거부함: rm -rf build"},
    };
    for (const auto& c : cases) {
        NamedSource tools("t", {"bash", "write_file"});
        RecordingHook hook(false);
        GuardedTools guarded(tools, hook);
        EXPECT_EQ(guarded.call_tool(c.name, c.arguments), ToolOutput::failure(c.expected_text)) << c.name;
        EXPECT_TRUE(tools.calls.empty()) << c.name;
    }
    NamedSource tools("t", {"bash"});
    RecordingHook hook(false);
    GuardedTools guarded(tools, hook);
    // The list passes through unchanged even when the hook refuses: the guard works on calls, not
    // on what is offered.
    EXPECT_EQ(names_of(guarded.list_tools()), std::vector<std::string>{"bash"});
}

}  // namespace
}  // namespace agent
