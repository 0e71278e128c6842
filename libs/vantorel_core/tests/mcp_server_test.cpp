/*
 * Drives the MCP server from request line to reply text, and the workspace tools behind it. A line
 * is parsed, handed to mcp_handle_request with the tool source, and the reply is compared as
 * compact JSON, so the order of keys counts too. The kanban and calendar tests skip the envelope
 * and call the tools directly. The tools work on a workspace the fixture also holds, so tests can
 * look into the store afterwards. Within a table the rows often build on each other, and their
 * order then matters.
 */
#include "vantorel_core/protocol/mcp_server.hpp"

#include <gtest/gtest.h>

#include "vantorel_core/planner/workspace_tools.hpp"

namespace vantorel_core {
namespace {

// Googletest builds a new fixture for each TEST_F, so every such test starts with its own
// workspace, while the calls inside one test share it.
class McpServerTest : public ::testing::Test {
protected:
    std::shared_ptr<SharedWorkspace> workspace = std::make_shared<SharedWorkspace>();
    // Must be declared after workspace, since members are initialised in declaration order and
    // this one is built from that pointer. Both then refer to the same store.
    WorkspaceToolSource tools{workspace};

    // Tells three outcomes apart: a line that does not parse, a message that gets no reply, and a
    // reply. The two markers are not JSON, so they cannot be mistaken for a reply.
    std::string reply_to(const std::string& line) {
        auto message = parse_mcp_line(line);
        if (!message) return "(unreadable)";
        auto reply = mcp_handle_request(*message, tools, "vantorel", "0.2.85");
        return reply ? to_compact_json(*reply) : "(none)";
    }

    // Calls the tool without a JSON-RPC envelope and puts the error flag in front of the text, so
    // one string comparison checks both.
    std::string call(const std::string& name, const std::string& arguments) {
        // Empty arguments stand for an empty object. Other text must be valid JSON, as the parse
        // result is dereferenced unchecked; it need not be an object, which lets rows pass arrays
        // or null.
        Json args = arguments.empty() ? Json::object() : *parse_mcp_line(arguments);
        ToolOutput out = tools.call_tool(name, args);
        return (out.is_error ? "E:" : "ok:") + out.text;
    }
};

TEST_F(McpServerTest, Envelopes) {
    // A request without an id is a notification and gets no reply; the same method with an id gets
    // -32601. Protocol faults go into "error", whereas a tool that fails, such as the unknown
    // nope_add, answers with a normal result whose isError is true. Arrays, bare strings and
    // objects without a method get no reply, even where an array holds valid requests. Text after
    // the first JSON value makes the whole line unreadable. The kanban_list row expects empty
    // columns, so no row before it may add a card.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", "(none)"},
        {R"({"id":1,"method":"notifications/initialized"})",
         R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"method not found: notifications/initialized"}})"},
        {R"({"id":1,"method":"ping"})",
         R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"method not found: ping"}})"},
        {R"({"id":2,"method":"tools/call"})",
         R"({"jsonrpc":"2.0","id":2,"error":{"code":-32602,"message":"tools/call: missing 'name'"}})"},
        {R"({"id":2,"method":"tools/call","params":{"name":5}})",
         R"({"jsonrpc":"2.0","id":2,"error":{"code":-32602,"message":"tools/call: missing 'name'"}})"},
        {R"({"id":-7.5,"method":"initialize","params":{"x":1}})",
         R"({"jsonrpc":"2.0","id":-7.5,"result":{"protocolVersion":"2024-11-05","capabilities":{"tools":{}},"serverInfo":{"name":"vantorel","version":"0.2.85"}}})"},
        // An id JSON-RPC does not allow names no request a client could match the reply to.
        {R"({"id":[1,{"a":null}],"method":"initialize"})",
         R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"invalid request: the id must be a string, a number or null"}})"},
        {R"({"id":{},"method":"tools/call","params":{"name":"kanban_add","arguments":{"title":"t"}}})",
         R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"invalid request: the id must be a string, a number or null"}})"},
        {R"({"id":true,"method":"initialize"})",
         R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"invalid request: the id must be a string, a number or null"}})"},
        {R"({"id":"s","method":"tools/call","params":{"name":"kanban_list"}})",
         R"j({"jsonrpc":"2.0","id":"s","result":{"content":[{"type":"text","text":"[할 일]\n  (없음)\n[진행 중]\n  (없음)\n[완료]\n  (없음)"}],"isError":false}})j"},
        {R"({"id":3,"method":"tools/call","params":{"name":"nope_add"}})",
         R"({"jsonrpc":"2.0","id":3,"result":{"content":[{"type":"text","text":"알 수 없는 워크스페이스 툴: nope_add"}],"isError":true}})"},
        {R"([1,2])", "(none)"},
        {R"([{"id":1,"method":"initialize"},{"id":2,"method":"tools/list"}])", "(none)"},
        {R"("initialize")", "(none)"},
        {R"({"id":1})", "(none)"},
        {R"({"id":1,"method":"x"} {"id":2})", "(unreadable)"},
        {R"({"id":1,"method":"x")", "(unreadable)"},
    };
    // The line itself is the failure message, since many rows share the same expected reply.
    for (const auto& [line, expected] : cases) EXPECT_EQ(reply_to(line), expected) << line;
}

TEST_F(McpServerTest, NestingLimit) {
    // The envelope and the object inside it are two levels; the arrays make up the rest of the 127.
    EXPECT_NE(reply_to("{\"id\":1,\"method\":\"ping\",\"p\":{\"q\":" + std::string(125, '[') + std::string(125, ']') + "}}"),
              "(unreadable)");
    // One more pair of brackets makes 2 + 126 = 128 levels and the line no longer parses. The case
    // above, with 2 + 125 = 127, only has to be readable; what it gets is the reply for an unknown
    // method.
    EXPECT_EQ(reply_to("{\"id\":1,\"method\":\"ping\",\"p\":{\"q\":" + std::string(126, '[') + std::string(126, ']') + "}}"),
              "(unreadable)");
}

TEST_F(McpServerTest, ToolListOrderAndSchemas) {
    const std::string reply = reply_to(R"({"id":1,"method":"tools/list"})");
    // Searches for the serialised text instead of comparing parsed values, so a changed key order
    // or description fails as well.
    EXPECT_NE(reply.find(R"j("name":"kanban_add","description":"칸반 카드 추가(column 0~2, title)","inputSchema":{"type":"object","properties":{"column":{"type":"integer","description":"0~2"},"title":{"type":"string","description":"카드"}},"required":["column","title"]}})j"),
              std::string::npos)
        << reply;
    // A tool without arguments still carries an empty "properties" object and has no "required"
    // list.
    EXPECT_NE(reply.find(R"j("name":"kanban_list","description":"칸반 조회","inputSchema":{"type":"object","properties":{}}})j"),
              std::string::npos);
    // Compares the names as a list, so the order in which the tools are offered is fixed along
    // with the set of them.
    std::vector<std::string> names;
    for (const ToolSpec& tool_spec : workspace_tools()) names.push_back(tool_spec.name);
    EXPECT_EQ(names, (std::vector<std::string>{"kanban_add", "kanban_move", "kanban_list", "calendar_add",
                                               "calendar_remove", "calendar_list"}));
}

// A call that cannot be carried out as asked (a column, card or step that does not exist, an argument of
// the wrong type) is an error naming what is wrong, never a success that changed nothing.
TEST_F(McpServerTest, KanbanTools) {
    const std::string bad_column = "E:잘못된 column: 0~2 중 하나의 정수";
    // The message names the column the card is in, so this text fits only rows that move a card
    // out of column 0.
    const std::string bad_delta = "E:잘못된 delta: -1 또는 1의 정수로, 칼럼 0에서 0~2 안의 칼럼으로";
    const std::string not_an_object = "E:잘못된 인자: 객체가 아님";
    // Rows run in order on one board. The refused adds come first and leave nothing behind, then
    // "a" goes to column 0 and "d" to column 2, and the moves rely on exactly these two cards: the
    // range 0~0 in the index errors means one card in column 0. Numbers must be JSON integers, so
    // 1.0 and 0.0 are refused like strings. The delta 4294967297 is 2^32 + 1, which would turn
    // into a valid 1 if it were cut to 32 bits. Moving past the first or last column is an error,
    // not a silent success.
    const std::pair<std::pair<std::string, std::string>, std::string> cases[] = {
        {{"kanban_add", R"({"column":3,"title":"x"})"}, bad_column},
        {{"kanban_add", R"({"column":-1,"title":"x"})"}, bad_column},
        {{"kanban_add", R"({"column":1.5,"title":"x"})"}, bad_column},
        {{"kanban_add", R"({"column":"1","title":"x"})"}, bad_column},
        {{"kanban_add", R"({"title":"x"})"}, bad_column},
        {{"kanban_add", R"({"column":0,"title":"   "})"}, "E:빈 title"},
        {{"kanban_add", R"({"column":0})"}, "E:title 누락"},
        {{"kanban_add", R"({"column":0,"title":5})"}, "E:title 누락"},
        {{"kanban_add", R"({"column":0,"title":["x"]})"}, "E:title 누락"},
        {{"kanban_add", R"({"column":[0],"title":"x"})"}, bad_column},
        {{"kanban_add", R"({"column":null,"title":"x"})"}, bad_column},
        {{"kanban_add", R"([1])"}, not_an_object},
        {{"kanban_add", R"({"column":0,"title":"a"})"}, "ok:카드 추가: a"},
        {{"kanban_add", R"({"column":2,"title":"d"})"}, "ok:카드 추가: d"},
        {{"kanban_move", R"("notanobject")"}, not_an_object},
        {{"kanban_move", R"([1,2])"}, not_an_object},
        {{"kanban_move", R"(null)"}, not_an_object},
        {{"kanban_move", R"({"column":5,"index":0,"delta":1})"}, bad_column},
        {{"kanban_move", R"({"column":"0","index":0,"delta":1})"}, bad_column},
        {{"kanban_move", R"({"column":0,"index":999,"delta":1})"}, "E:잘못된 index: 칼럼 0에서 0~0 중 하나의 정수"},
        {{"kanban_move", R"({"column":0,"index":"0","delta":1})"}, "E:잘못된 index: 칼럼 0에서 0~0 중 하나의 정수"},
        {{"kanban_move", R"({"column":1,"index":0,"delta":1})"}, "E:잘못된 index: 칼럼 1에 카드 없음"},
        {{"kanban_move", R"({"column":0,"index":0,"delta":"1"})"}, bad_delta},
        {{"kanban_move", R"({"column":0,"index":0,"delta":1.5})"}, bad_delta},
        {{"kanban_move", R"({"column":0,"index":0,"delta":1.0})"}, bad_delta},
        {{"kanban_move", R"({"column":0,"index":0,"delta":2})"}, bad_delta},
        {{"kanban_move", R"({"column":0,"index":0,"delta":4294967297})"}, bad_delta},
        {{"kanban_move", R"({"column":0,"index":0,"delta":0})"}, bad_delta},
        {{"kanban_move", R"({"column":0,"index":0,"delta":-1})"}, "E:이동 없음: a은(는) 이미 첫 칼럼 [할 일]에 있음"},
        {{"kanban_move", R"({"column":2,"index":0,"delta":1})"}, "E:이동 없음: d은(는) 이미 마지막 칼럼 [완료]에 있음"},
        {{"kanban_move", R"({"column":0,"index":0})"}, bad_delta},
        {{"kanban_move", R"({"column":0,"index":0,"delta":[1]})"}, bad_delta},
        {{"kanban_move", R"({"column":0,"index":0,"delta":true})"}, bad_delta},
        {{"kanban_move", R"({"column":0,"index":true,"delta":1})"}, "E:잘못된 index: 칼럼 0에서 0~0 중 하나의 정수"},
        {{"kanban_move", R"({"column":0,"index":0.0,"delta":1})"}, "E:잘못된 index: 칼럼 0에서 0~0 중 하나의 정수"},
        {{"kanban_list", ""}, "ok:[할 일]\n  0: a\n[진행 중]\n  (없음)\n[완료]\n  0: d"},
        {{"kanban_move", R"({"column":0,"index":0,"delta":1})"}, "ok:이동 완료: a → [진행 중]"},
        {{"kanban_move", R"({"column":2,"index":0,"delta":-1})"}, "ok:이동 완료: d → [진행 중]"},
        {{"kanban_list", ""}, "ok:[할 일]\n  (없음)\n[진행 중]\n  0: a\n  1: d\n[완료]\n  (없음)"},
        {{"KANBAN_LIST", ""}, "E:알 수 없는 워크스페이스 툴: KANBAN_LIST"},
    };
    for (const auto& [request, expected] : cases) EXPECT_EQ(call(request.first, request.second), expected) << request.second;
    // Two adds succeeded, which leaves the counter at 3. A refused add or a move that used up an
    // id would push it higher.
    EXPECT_EQ(workspace->store.kanban.next_id, 3u);
}

// Builds the refusal for a date, quoting the argument exactly as it was sent, so a caller sees its
// own text and not a normalised form.
std::string bad_date(std::string_view date) {
    return "E:잘못된 date: 달력에 있는 날짜 YYYY-MM-DD(연도 0001~9999) 또는 YYYY-MM-DDTHH:MM이 아님: \"" +
           std::string(date) + "\"";
}
// The same message serves a time out of range and a time that contradicts the one inside the date.
std::string bad_time(std::string_view time) {
    return "E:잘못된 time: 00:00~23:59의 HH:MM이 아님(date의 시각과 다르면 안 됨): \"" + std::string(time) + "\"";
}

TEST_F(McpServerTest, CalendarTools) {
    // Rows share one calendar. An event's number is its position in the store, not its row in the
    // listing: the list is sorted by date, so #1 of 1 March comes before #0 of 2 March. Removing
    // #0 moves the later events down, so 1 and 2 become 0 and 1, and a number taken from an old
    // listing may then mean another event. With three events index 3 is already out of range. A
    // blank time counts as none, and the reply to an add shows the normalised date without the
    // time.
    const std::pair<std::pair<std::string, std::string>, std::string> cases[] = {
        {{"calendar_list", ""}, "ok:(이벤트 없음)"},
        {{"calendar_add", R"({})"}, "E:date 누락"},
        {{"calendar_add", R"({"date":"2025-03-02"})"}, "E:title 누락"},
        {{"calendar_add", R"({"date":"2025-02-29","title":"x"})"}, bad_date("2025-02-29")},
        {{"calendar_add", R"({"date":"2025-03-02","title":"  "})"}, "E:빈 title"},
        {{"calendar_add", R"({"date":"2025-03-02","time":"24:00","title":"x"})"}, bad_time("24:00")},
        {{"calendar_add", R"({"date":"2025-03-02","time":"13:30 PM","title":"x"})"}, bad_time("13:30 PM")},
        {{"calendar_add", R"({"date":"2025-03-02","title":"제출","time":"  "})"}, "ok:이벤트 #0 추가: 2025-03-02 제출"},
        {{"calendar_add", R"({"date":"2025-03-01","time":"14:00","title":"회의"})"}, "ok:이벤트 #1 추가: 2025-03-01 회의"},
        {{"calendar_add", R"({"date":"2025-3-2","time":"9:30","title":"점검"})"}, "ok:이벤트 #2 추가: 2025-03-02 점검"},
        {{"calendar_list", ""}, "ok:1: 2025-03-01 14:00 회의\n0: 2025-03-02 제출\n2: 2025-03-02 09:30 점검"},
        {{"calendar_remove", R"({"index":1.0})"}, "E:잘못된 index"},
        {{"calendar_remove", R"({"index":-1})"}, "E:잘못된 index"},
        {{"calendar_remove", R"({"index":"0"})"}, "E:잘못된 index"},
        {{"calendar_remove", R"({"index":3})"}, "E:잘못된 index"},
        {{"calendar_remove", R"({"index":0})"}, "ok:이벤트 #0 삭제"},
        {{"calendar_list", ""}, "ok:0: 2025-03-01 14:00 회의\n1: 2025-03-02 09:30 점검"},
    };
    for (const auto& [request, expected] : cases) EXPECT_EQ(call(request.first, request.second), expected) << request.second;
}

// An agent's dates and times: a real day and a time in range are stored in one form (so the list sorts by
// date), a date with a time is split, anything else is refused naming its field and adds nothing.
TEST_F(McpServerTest, CalendarAddReadsDatesAndTimes) {
    struct Case {
        std::string arguments;
        std::string reply;
        // The single event the call must leave in the store, or nullopt when the call is refused
        // and the store has to stay empty.
        std::optional<CalendarEvent> stored;
    };
    // A time may come inside the date, after a T or a blank; if "time" is given too, both must
    // agree, so 10:00 against 11:00 is refused and neither wins. PM adds twelve hours except at 12
    // (9:30 PM is 21:30, 12:15 pm stays 12:15), 12:00 AM becomes 00:00, and an hour above 12 with
    // a suffix is refused. In "2026-12-20T25:99 junk" the day is real, so the error names the time
    // but quotes the whole date argument. A time of the wrong type is echoed as compact JSON.
    const std::vector<Case> cases = {
        {R"({"date":"2026-12-23T10:00","title":"standup"})", "ok:이벤트 #0 추가: 2026-12-23 standup",
         CalendarEvent{"2026-12-23", "10:00", "standup", std::nullopt}},
        {R"({"date":"2026-12-23 10:00","title":"standup"})", "ok:이벤트 #0 추가: 2026-12-23 standup",
         CalendarEvent{"2026-12-23", "10:00", "standup", std::nullopt}},
        {R"({"date":"2026-12-23T10:00","time":"10:00","title":"standup"})", "ok:이벤트 #0 추가: 2026-12-23 standup",
         CalendarEvent{"2026-12-23", "10:00", "standup", std::nullopt}},
        {R"({"date":"  2026-12-21  ","title":"x"})", "ok:이벤트 #0 추가: 2026-12-21 x",
         CalendarEvent{"2026-12-21", std::nullopt, "x", std::nullopt}},
        {R"({"date":"2026-1-5","time":"9:05","title":"x"})", "ok:이벤트 #0 추가: 2026-01-05 x",
         CalendarEvent{"2026-01-05", "09:05", "x", std::nullopt}},
        {R"j({"date":"2026-12-20 (anything at all)","title":"x"})j", bad_date("2026-12-20 (anything at all)"), std::nullopt},
        {R"({"date":"+2026-12-20","title":"x"})", bad_date("+2026-12-20"), std::nullopt},
        {R"({"date":"0-01-01","title":"x"})", bad_date("0-01-01"), std::nullopt},
        {R"({"date":"2026-02-30","title":"dentist appointment"})", bad_date("2026-02-30"), std::nullopt},
        {R"({"date":"2026-12-20T25:99 junk","title":"x"})", bad_time("2026-12-20T25:99 junk"), std::nullopt},
        {R"({"date":"2026-12-23T10:00","time":"11:00","title":"x"})", bad_time("11:00"), std::nullopt},
        // A 12-hour clock's time, AM or PM after it (with or without a space or dots), is stored in 24 hours.
        {R"({"date":"2026-12-24","time":"9:30 PM","title":"party"})", "ok:이벤트 #0 추가: 2026-12-24 party",
         CalendarEvent{"2026-12-24", "21:30", "party", std::nullopt}},
        {R"({"date":"2026-12-24","time":"12:15 pm","title":"lunch"})", "ok:이벤트 #0 추가: 2026-12-24 lunch",
         CalendarEvent{"2026-12-24", "12:15", "lunch", std::nullopt}},
        {R"({"date":"2026-12-24","time":"12:00 AM","title":"bells"})", "ok:이벤트 #0 추가: 2026-12-24 bells",
         CalendarEvent{"2026-12-24", "00:00", "bells", std::nullopt}},
        {R"({"date":"2026-12-24 10:30 pm","title":"late"})", "ok:이벤트 #0 추가: 2026-12-24 late",
         CalendarEvent{"2026-12-24", "22:30", "late", std::nullopt}},
        {R"({"date":"2026-12-24","time":"13:30 PM","title":"x"})", bad_time("13:30 PM"), std::nullopt},
        {R"({"date":"2026-12-24","time":"9:30pm","title":"x"})", "ok:이벤트 #0 추가: 2026-12-24 x",
         CalendarEvent{"2026-12-24", "21:30", "x", std::nullopt}},
        {R"({"date":"2026-12-24","time":"9:30 p.m.","title":"x"})", "ok:이벤트 #0 추가: 2026-12-24 x",
         CalendarEvent{"2026-12-24", "21:30", "x", std::nullopt}},
        {R"({"date":"2026-12-24","time":"21:30pm","title":"x"})", bad_time("21:30pm"), std::nullopt},
        // Missing or null, the time is no time; of any other type than text it is refused.
        {R"({"date":"2026-12-24","time":null,"title":"x"})", "ok:이벤트 #0 추가: 2026-12-24 x",
         CalendarEvent{"2026-12-24", std::nullopt, "x", std::nullopt}},
        {R"({"date":"2026-12-24","time":930,"title":"party"})", "E:잘못된 time: 문자열 HH:MM이어야 함(받은 값: 930)",
         std::nullopt},
        {R"({"date":"2026-12-24","time":["10:00"],"title":"party"})",
         "E:잘못된 time: 문자열 HH:MM이어야 함(받은 값: [\"10:00\"])", std::nullopt},
        {R"({"date":"2026-12-24","time":true,"title":"party"})", "E:잘못된 time: 문자열 HH:MM이어야 함(받은 값: true)",
         std::nullopt},
        {R"({"date":"2026-12-24","time":{"h":10},"title":"party"})",
         "E:잘못된 time: 문자열 HH:MM이어야 함(받은 값: {\"h\":10})", std::nullopt},
        {R"({"date":"2026-12-24","time":10.5,"title":"party"})", "E:잘못된 time: 문자열 HH:MM이어야 함(받은 값: 10.5)",
         std::nullopt},
        // Dates and titles of another type keep their refusals.
        {R"({"date":20261224,"title":"x"})", "E:date 누락", std::nullopt},
        {R"({"date":"2026-12-24","title":["x"]})", "E:title 누락", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Emptied for each row, because the replies expect event #0 and the store is compared as a
        // whole. Assigning through the pointer works since the tools use the same workspace.
        workspace->store = WorkspaceStore{};
        EXPECT_EQ(call("calendar_add", c.arguments), c.reply);
        // Comparing the full list catches an extra event as well as a wrong field, and for refused
        // calls it demands an empty list.
        EXPECT_EQ(workspace->store.events, c.stored ? std::vector<CalendarEvent>{*c.stored} : std::vector<CalendarEvent>{});
    }
    // Stored in one form, the events list by date.
    workspace->store = WorkspaceStore{};
    // Added out of date order and partly without leading zeros. The assertion stops at the first
    // refusal, as the listing below needs all three.
    for (const char* date : {"2026-12-01", "2026-1-5", "2026-10-3"})
        ASSERT_EQ(call("calendar_add", std::string(R"({"title":"e","date":")") + date + "\"}").substr(0, 3), "ok:");
    // The numbers 1, 2, 0 are the order of adding, the lines the order of dates.
    EXPECT_EQ(call("calendar_list", ""), "ok:1: 2026-01-05 e\n2: 2026-10-03 e\n0: 2026-12-01 e");
}

TEST(McpServer, WritingCalls) {
    // Only the method and the form of the tool's name count. A kanban_add without arguments is
    // still a writing call although it would be refused, and x_move counts although no such tool
    // is listed. A name that is no string, or a method other than tools/call, makes the call
    // non-writing.
    const std::pair<std::string, bool> cases[] = {
        {R"({"method":"tools/call","params":{"name":"kanban_add"}})", true},
        {R"({"method":"tools/call","params":{"name":"x_move"}})", true},
        {R"({"method":"tools/call","params":{"name":"calendar_remove"}})", true},
        {R"({"method":"tools/call","params":{"name":"kanban_list"}})", false},
        {R"({"method":"tools/call","params":{"name":1}})", false},
        {R"({"method":"tools/list","params":{"name":"kanban_add"}})", false},
    };
    for (const auto& [line, writing] : cases) EXPECT_EQ(is_writing_call(*parse_mcp_line(line)), writing) << line;
}

// A numeric id goes back byte for byte as the request line wrote it: the last top-level "id" (the one the
// parse keeps), never one inside the params, and with white space around it as the line had it.
TEST_F(McpServerTest, ReplyLinesWriteNumericIdsBackAsWritten) {
    // The part of the reply after the id. Each head below ends with the id itself, so head plus
    // this text is the complete line.
    const std::string ping_error = R"(,"error":{"code":-32601,"message":"method not found: ping"}})";
    const std::pair<std::string, std::string> cases[] = {
        {R"({"id":12345678901234567890123,"method":"ping"})", R"({"jsonrpc":"2.0","id":12345678901234567890123)"},
        {R"({"id" :	-1.50E+1 ,"method":"ping"})", R"({"jsonrpc":"2.0","id":-1.50E+1)"},
        {R"({"params":{"id":7},"method":"ping","id":-0})", R"({"jsonrpc":"2.0","id":-0)"},
        {R"({"id":1,"method":"ping","id":2.0})", R"({"jsonrpc":"2.0","id":2.0)"},
        {R"({"\u0069d":3e0,"method":"ping"})", R"({"jsonrpc":"2.0","id":3e0)"},
        {R"({"id":"12345678901234567890123","method":"ping"})", R"({"jsonrpc":"2.0","id":"12345678901234567890123")"},
        {R"({"id":null,"method":"ping"})", R"({"jsonrpc":"2.0","id":null)"},
    };
    for (const auto& [line, head] : cases) {
        auto reply = mcp_handle_request(*parse_mcp_line(line), tools, "vantorel", "0.2.85");
        ASSERT_TRUE(reply) << line;
        // The request line is passed beside the reply because the spelling of the number is taken
        // from there.
        EXPECT_EQ(mcp_reply_text(*reply, line), head + ping_error) << line;
    }
}

}  // namespace
}  // namespace vantorel_core
