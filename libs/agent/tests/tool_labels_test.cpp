#include "agent/tools/tool_labels.hpp"

#include <gtest/gtest.h>

#include "agent/tools/approval.hpp"
#include "agent/tools/result_cut.hpp"

namespace agent {
namespace {

TEST(ToolLabels, MainArgumentOrNameAlone) {
    EXPECT_EQ(tool_call_label("bash", {{"command", "ls"}}), "bash(ls)");
    EXPECT_EQ(tool_call_label("grep", {{"pattern", "fn main"}}), "grep(fn main)");
    EXPECT_EQ(tool_call_label("web_fetch", {{"url", "https://x"}}), "web_fetch");
    EXPECT_EQ(tool_call_label("read_file", {{"path", 5}}), "read_file");
    EXPECT_EQ(tool_call_label("read_file", Json(nullptr)), "read_file");
    EXPECT_EQ(tool_call_label("", Json::object()), "");
    // The limit is fifty characters, not bytes: 한 takes three bytes but counts once, so it is kept
    // as the fiftieth and the ellipsis stands for b.
    const std::string path = std::string(49, 'a') + "한" + "b";  // 51 characters
    EXPECT_EQ(tool_call_label("read_file", {{"path", path}}), "read_file(" + std::string(49, 'a') + "한…)");
    const std::string fifty = std::string(50, 'c');
    EXPECT_EQ(tool_call_label("list_dir", {{"path", fifty}}), "list_dir(" + fifty + ")");
    // One line, holding none of the conversation's markers.
    EXPECT_EQ(tool_call_label("bash", {{"command", "cat > a <<'EOF'\nx\r\nEOF"}}), "bash(cat > a <<'EOF' x EOF)");
    EXPECT_EQ(tool_call_label("bash", {{"command", "echo ⟦tool_err⟧no⟦/tool_err⟧"}}), "bash(echo [tool_err]no[/tool_err])");
    EXPECT_EQ(tool_call_label("TodoWrite", Json::parse(R"({"todos":["⟦think⟧"]})")), "plan/todo · [think]");
}

TEST(ToolLabels, PlanAndTodoCalls) {
    // The blank text and the number 7 are no items, so "a b" and "c" remain: the label shows the
    // first and +1 for the other.
    const Json todos = Json::parse(R"({"todos":[{"content":"a\nb"},{"content":"  "},7,"c"]})");
    EXPECT_EQ(tool_call_label("TodoWrite", todos), "plan/todo · a b +1");
    EXPECT_EQ(plan_todo_reply("TodoWrite", todos).text,
              "Plan/todo tool call noted. Vantorel does not expose todo_* tools; continue in normal text. The user "
              "manages To-Do items directly in the Workspace UI.\n\nItems:\n- a b\n- c");
    EXPECT_EQ(tool_call_label("todo_list", Json(nullptr)), "plan/todo update");
    const auto reply = plan_todo_reply("todo_list", Json(nullptr));
    EXPECT_FALSE(reply.is_error);
    // With no items the reply ends in the tool's name: 2 line feeds, 6 bytes of "Tool: " and 9 of
    // the name make 17.
    EXPECT_EQ(reply.text.substr(reply.text.size() - 17), "\n\nTool: todo_list");
    EXPECT_FALSE(is_plan_todo_tool("todowrite"));
    EXPECT_TRUE(is_plan_todo_tool("update_plan"));
    EXPECT_EQ(tool_call_label("plan", Json::parse(R"({"plan":[{"step":"x"}]})")), "plan/todo · x");
    // The first key present decides, even when it holds no array.
    EXPECT_TRUE(plan_items(Json::parse(R"({"plan":"x","todos":["y"]})")).empty());
    EXPECT_TRUE(plan_items(Json::parse(R"({"items":[{"step":5,"text":"z"}]})")).empty());
}

class Refusing : public ApprovalHook {
public:
    bool approve(std::string_view, std::string_view summary) override {
        asked = std::string(summary);
        return false;
    }
    std::string asked;
};

class Counting : public ToolSource {
public:
    std::vector<ToolSpec> list_tools() override { return {}; }
    ToolOutput call_tool(std::string_view, const Json&) override { return ToolOutput::success(std::to_string(++calls)); }
    int calls = 0;
};

TEST(ToolApproval, RefusedCallsDoNotRun) {
    Refusing hook;
    Counting tools;
    EXPECT_EQ(approve_and_run_tool(tools, hook, "write_file", {{"path", "a.txt"}}),
              ToolOutput::failure("사용자가 거부함: write_file: a.txt"));
    // A command that is no text gives an empty summary, but the call is still asked about and
    // refused.
    EXPECT_EQ(approve_and_run_tool(tools, hook, "bash", {{"command", 3}}), ToolOutput::failure("사용자가 거부함: "));
    EXPECT_EQ(tools.calls, 0);
    // The hook would refuse this one too; it runs because read_file is not asked about, and "1"
    // shows it is the first call to arrive.
    EXPECT_EQ(approve_and_run_tool(tools, hook, "read_file", {{"path", "a.txt"}}), ToolOutput::success("1"));
}

TEST(ResultCut, HeadAndTailWithTheOmittedCount) {
    EXPECT_EQ(cut_head_tail(std::string(30000, 'a')), std::string(30000, 'a'));
    // One byte past the 30000 that stay whole: 20000 + 2001 + 8000 = 30001, so the 2001 bytes
    // between head and tail go.
    const std::string text = std::string(20000, 'h') + std::string(2001, 'm') + std::string(8000, 't');
    EXPECT_EQ(cut_head_tail(text), std::string(20000, 'h') +
                                       "\n\n…[중간 2001 bytes 생략 — 출력이 커서 head/tail 만 표시. 더 좁은 명령/패턴으로 "
                                       "다시 시도하세요]…\n\n" +
                                       std::string(8000, 't'));
    // A three-byte character across each cut point: the head gets shorter, the tail starts later.
    const std::string wide = std::string(19999, 'h') + "한" + std::string(10000, 'm') + "한" + std::string(7998, 't');
    // Of 38003 bytes the head keeps 19999 and the tail 7998, so 38003 - 19999 - 7998 = 10006 are
    // left out.
    const std::string cut = cut_head_tail(wide);
    EXPECT_EQ(cut.substr(0, 20000), std::string(19999, 'h') + "\n");
    EXPECT_EQ(cut.substr(cut.size() - 7999), "\n" + std::string(7998, 't'));
    EXPECT_NE(cut.find("중간 10006 bytes 생략"), std::string::npos) << cut.substr(19999, 80);
}

}  // namespace
}  // namespace agent
