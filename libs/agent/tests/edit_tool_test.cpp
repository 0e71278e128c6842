/*
 * Checks the edit_file tool through a temporary project: a file is written, the tool is called by
 * name with JSON arguments, and both its answer and the file's bytes afterwards are compared. One
 * table covers the single form, with old_string and new_string, and the batch form, with an edits
 * list; a second test covers bad paths. A refused edit must leave the file as it was, which is why
 * rows that fail also state the content expected after the call.
 */
#include <gtest/gtest.h>

#include "tool_test_support.hpp"

namespace agent {
namespace {

struct EditCase {
    const char* name;
    std::string before;
    Json arguments;  // "path" is added
    ToolOutput expected;
    // For a failing row this equals the content before, which proves that nothing was written.
    std::string after;
};

TEST(EditTool, SingleAndBatchEdits) {
    // Matches are counted without overlap, so "aa" occurs once in "aaa" and leaves "Xa". An empty
    // old text matches at each gap: once in an empty file, three times in "ab". Batch edits build
    // on each other: "one two" becomes "three two" and then "done", while the other order fails at
    // its first edit. In "a b b" the first edit would succeed, yet the ambiguous second one leaves
    // the file untouched, so a batch is written whole or not at all. Errors carry an edits[n]
    // prefix counted from 0, though a search failure in a batch of one has none.
    const EditCase cases[] = {
        {"occurrences do not overlap", "aaa", {{"old_string", "aa"}, {"new_string", "X"}},
         ToolOutput::success("f.txt 수정 완료 (1 edit, 1곳 치환)"), "Xa"},
        {"replace all", "x-x-x", {{"old_string", "x"}, {"new_string", "yy"}, {"replace_all", true}},
         ToolOutput::success("f.txt 수정 완료 (1 edit, 3곳 치환)"), "yy-yy-yy"},
        {"ambiguous", "x x", {{"old_string", "x"}, {"new_string", "y"}},
         ToolOutput::failure("old_string 이 2곳 매치 — 더 구체적 문맥 또는 replace_all:true"), "x x"},
        {"not found shows 50 characters", "abc", {{"old_string", std::string(60, 'q')}, {"new_string", "y"}},
         ToolOutput::failure("old_string 을 찾을 수 없음(앞선 edit 결과/공백/들여쓰기 확인): " + std::string(50, 'q')), "abc"},
        {"replace all without occurrence", "abc", {{"old_string", "z"}, {"new_string", "y"}, {"replace_all", true}},
         ToolOutput::failure("old_string 을 찾을 수 없음(앞선 edit 결과/공백/들여쓰기 확인): z"), "abc"},
        {"equal texts", "abc", {{"old_string", "a"}, {"new_string", "a"}},
         ToolOutput::failure("old_string 과 new_string 이 동일 — 변경 없음"), "abc"},
        {"single mode needs both", "abc", {{"old_string", "a"}},
         ToolOutput::failure("path/old_string/new_string 또는 edits[] 필요"), "abc"},
        {"empty old text in an empty file", "", {{"old_string", ""}, {"new_string", "hello"}},
         ToolOutput::success("f.txt 수정 완료 (1 edit, 1곳 치환)"), "hello"},
        {"empty old text is ambiguous", "ab", {{"old_string", ""}, {"new_string", "x"}},
         ToolOutput::failure("old_string 이 3곳 매치 — 더 구체적 문맥 또는 replace_all:true"), "ab"},
        {"empty old text with replace all is refused", "ab",
         {{"old_string", ""}, {"new_string", "x"}, {"replace_all", true}},
         ToolOutput::failure("old_string 이 비어 있어 replace_all 을 쓸 수 없음 — 바꿀 기존 문자열을 넣으세요"), "ab"},
        {"batch in order", "one two",
         {{"edits", Json::parse(R"([{"old_string":"one","new_string":"three"},{"old_string":"three two","new_string":"done"}])")}},
         ToolOutput::success("f.txt 수정 완료 (2 edit, 2곳 치환)"), "done"},
        {"batch in the other order writes nothing", "one two",
         {{"edits", Json::parse(R"([{"old_string":"three two","new_string":"done"},{"old_string":"one","new_string":"three"}])")}},
         ToolOutput::failure("edits[0]: old_string 을 찾을 수 없음(앞선 edit 결과/공백/들여쓰기 확인): three two"), "one two"},
        {"batch with an ambiguous second edit", "a b b",
         {{"edits", Json::parse(R"([{"old_string":"a","new_string":"c"},{"old_string":"b","new_string":"d"}])")}},
         ToolOutput::failure("edits[1]: old_string 이 2곳 매치 — 더 구체적 문맥 또는 replace_all:true"), "a b b"},
        {"batch of one has no prefix", "abc", {{"edits", Json::parse(R"([{"old_string":"z","new_string":"y"}])")}},
         ToolOutput::failure("old_string 을 찾을 수 없음(앞선 edit 결과/공백/들여쓰기 확인): z"), "abc"},
        {"batch ignores the top-level texts", "abc",
         {{"old_string", "a"}, {"new_string", "b"}, {"edits", Json::parse(R"([{"old_string":"c","new_string":"d"}])")}},
         ToolOutput::success("f.txt 수정 완료 (1 edit, 1곳 치환)"), "abd"},
        {"batch item missing a text", "abc", {{"edits", Json::parse(R"([{"old_string":"a","new_string":"b"},{"old_string":"c"}])")}},
         ToolOutput::failure("edits[1] 에 old_string/new_string 누락"), "abc"},
        {"batch item that is no object", "abc", {{"edits", Json::parse(R"(["a"])")}},
         ToolOutput::failure("edits[0] 에 old_string/new_string 누락"), "abc"},
        {"empty batch", "abc", {{"edits", Json::array()}}, ToolOutput::failure("edits 가 비어있음"), "abc"},
        {"crlf is compared raw", "a\r\nb\r\n", {{"old_string", "a\nb"}, {"new_string", "x"}},
         ToolOutput::failure("old_string 을 찾을 수 없음(앞선 edit 결과/공백/들여쓰기 확인): a\nb"), "a\r\nb\r\n"},
        {"invalid utf-8 cannot be edited", "a\xFF", {{"old_string", "a"}, {"new_string", "b"}},
         ToolOutput::failure("파일 읽기 실패(먼저 read_file 로 확인하세요)"), "a\xFF"},
    };
    for (const auto& c : cases) {
        // A new project for each row keeps one row's file from reaching the next.
        test::ToolProject project;
        project.write("f.txt", c.before);
        // The row is const, so the path is added to a copy.
        Json arguments = c.arguments;
        arguments["path"] = "f.txt";
        EXPECT_EQ(project.call("edit_file", arguments), c.expected) << c.name;
        // Read back after failures too; comparing the answer alone would miss a half-written
        // batch.
        EXPECT_EQ(project.read("f.txt"), c.after) << c.name;
    }
}

TEST(EditTool, PathErrors) {
    test::ToolProject project;
    // The texts are valid in these three calls, so the path alone decides the error.
    EXPECT_EQ(project.call("edit_file", {{"old_string", "a"}, {"new_string", "b"}}), ToolOutput::failure("path 누락"));
    EXPECT_EQ(project.call("edit_file", {{"path", "../x"}, {"old_string", "a"}, {"new_string", "b"}}),
              ToolOutput::failure("루트 밖 경로 거부"));
    // A missing file gives the same message as one that is not valid UTF-8, and the tool does not
    // create it.
    EXPECT_EQ(project.call("edit_file", {{"path", "missing.txt"}, {"old_string", "a"}, {"new_string", "b"}}),
              ToolOutput::failure("파일 읽기 실패(먼저 read_file 로 확인하세요)"));
}

}  // namespace
}  // namespace agent
