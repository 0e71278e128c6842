/*
 * Checks the structural code search and the language-server tool through their JSON arguments and
 * the exact text they return. Each test builds a small project in its own temporary folder, so
 * paths in the answers are relative to that folder. The search tests need only files, while the
 * last two tests talk to a real clangd, which must be installed. Argument errors are checked by
 * wording, because that text is the tool's whole answer.
 */
#include "agent/tools/code_tools.hpp"

#include <gtest/gtest.h>

#include "testing/temp_dir.hpp"

namespace agent {
namespace {

using namespace std::chrono_literals;
using testing_support::TempDir;
using testing_support::write_file;

Json args(const char* text) { return Json::parse(text); }

TEST(AstgrepTool, ArgumentsAndLanguageError) {
    TempDir root;
    EXPECT_EQ(astgrep_tool(root.path(), args(R"j({"lang":"go"})j")).text, "pattern 누락");
    EXPECT_EQ(astgrep_tool(root.path(), args(R"j({"pattern":"x"})j")).text, "lang 누락");
    // Language names are case-sensitive: "Python" is refused although "python" is in the list the
    // message offers.
    auto bad = astgrep_tool(root.path(), args(R"j({"pattern":"x","lang":"Python"})j"));
    EXPECT_TRUE(bad.is_error);
    EXPECT_EQ(bad.text, "지원하지 않는 언어: Python. 지원 언어: typescript, tsx, javascript, python, go, rust, bash, json, "
                        "ruby, c, cpp, css, html, yaml, markdown");
}

TEST(AstgrepTool, SortsGroupsAndSkipsHiddenFolders) {
    TempDir root;
    write_file(root / "b.ts", "\n\nconsole.log(1);\n");
    write_file(root / "a.ts", "console.log(2);\nlet x = 1;\nconsole.log(3);\n");
    write_file(root / ".hidden/c.ts", "hiddenOnly(4);\n");
    write_file(root / "d.py", "print(1)\n");
    // The raw strings need the j delimiter: the pattern contains a closing bracket followed by a
    // quote, which would end a plain raw string early.
    auto out = astgrep_tool(root.path(), args(R"j({"pattern":"console.log($$$)","lang":"typescript"})j"));
    EXPECT_FALSE(out.is_error);
    // A call pattern matches the call itself: each line shows the call's text.
    EXPECT_EQ(out.text, "3 매치 찾음: console.log($$$)\n  a.ts:\n    1: console.log(2)\n    3: console.log(3)\n"
                        "  b.ts:\n    3: console.log(1)");
    // A path outside the project searches the whole project.
    auto outside = astgrep_tool(root.path(), args(R"j({"pattern":"console.log($$$)","lang":"typescript","path":"/etc"})j"));
    EXPECT_EQ(outside.text, out.text);
    // hiddenOnly occurs only in .hidden/c.ts, so an empty result can only come from skipping that
    // folder.
    auto only_hidden = astgrep_tool(root.path(), args(R"j({"pattern":"hiddenOnly($$$)","lang":"typescript"})j"));
    EXPECT_EQ(only_hidden.text, "검색 결과 없음: hiddenOnly($$$)");
}

TEST(AstgrepTool, CapsAtOneHundred) {
    TempDir root;
    std::string many;
    for (int i = 0; i < 150; ++i) many += "console.log(" + std::to_string(i) + ");\n";
    write_file(root / "m.ts", many);
    auto out = astgrep_tool(root.path(), args(R"j({"pattern":"console.log($$$)","lang":"typescript"})j"));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(out.text.rfind("100 매치 찾음 (100개로 제한): console.log($$$)", 0), 0u) << out.text.substr(0, 80);
    // The answer is a heading, a file line and 100 matches, 102 lines joined by 101 breaks with
    // none at the end.
    EXPECT_EQ(std::count(out.text.begin(), out.text.end(), '\n'), 101);
}

TEST(LspTool, ArgumentErrors) {
    TempDir root;
    BuiltinTools tools(root.path());
    // The rows also fix the order of the checks: an unknown operation is reported before the path
    // is looked at, and an unsupported file type before a missing position. The last path ends in
    // .c so that it gets past the file type and is refused for lying outside the root.
    const std::pair<const char*, std::string> cases[] = {
        {R"j({})j", "operation 누락"},
        {R"j({"operation":"GoToDefinition","filePath":"/x.c"})j", "알 수 없는 LSP 연산: GoToDefinition"},
        {R"j({"operation":"workspaceSymbol"})j", "filePath 누락"},
        {R"j({"operation":"hover","filePath":"Makefile"})j",
         "이 파일 타입(.)에 사용 가능한 LSP 서버가 없습니다. grep/read 를 대신 사용하세요."},
        {R"j({"operation":"hover","filePath":"a.svelte"})j",
         "이 파일 타입(.svelte)에 사용 가능한 LSP 서버가 없습니다. grep/read 를 대신 사용하세요."},
        {R"j({"operation":"hover","filePath":"/etc/hosts.c"})j", "루트 밖 경로 거부"},
    };
    for (const auto& [json, expected] : cases) {
        auto out = lsp_tool(tools, args(json));
        EXPECT_TRUE(out.is_error) << json;
        EXPECT_EQ(out.text, expected) << json;
    }
}

TEST(LspTool, ClangdThroughTheTool) {
    TempDir root;
    write_file(root / "compile_flags.txt", "-std=c11\n");
    write_file(root / "lib.c", "int square(int x) { return x * x; }\n");
    write_file(root / "main.c", "int square(int x);\nint main(void) { return square(3); }\n");
    BuiltinTools tools(root.path());
    LspToolSettings settings;
    settings.did_open_pause = 0ms;
    auto hover = lsp_tool(tools, args(R"j({"operation":"goToDefinition","filePath":"main.c","line":2,"character":26})j"), settings);
    EXPECT_FALSE(hover.is_error) << hover.text;
    EXPECT_EQ(hover.text, "main.c:1:5");
    auto symbols = lsp_tool(tools, args(R"j({"operation":"documentSymbol","filePath":"main.c"})j"), settings);
    // A symbol's position is the start of its whole declaration, column 1, not its name at column
    // 5.
    EXPECT_EQ(symbols.text, "square (function) 1:1\nmain (function) 2:1");
    EXPECT_EQ(tools.lsp_clients().size(), 1u);  // one server for the turn
}

// A file the server cannot be given as text fails the call with the reason, instead of an answer
// about an empty document; the same server then answers for a readable file, emoji and all.
TEST(LspTool, AFileThatIsNotTextFailsToOpen) {
    TempDir root;
    write_file(root / "compile_flags.txt", "-std=c11\n");
    // The byte E9 opens a multi-byte sequence in UTF-8, but a space follows it, so the file is not
    // valid text.
    write_file(root / "latin1.c", std::string("int add(int a, int b) { return a + b; } /* caf\xE9 */\nint w = add(1, 2);\n"));
    write_file(root / "emoji.c", "int add(int a, int b) { return a + b; }\n/* 😀😀 */ int w = add(5, 6);\n");
    BuiltinTools tools(root.path());
    LspToolSettings settings;
    settings.did_open_pause = 0ms;
    auto bad = lsp_tool(tools, args(R"j({"operation":"hover","filePath":"latin1.c","line":2,"character":9})j"), settings);
    EXPECT_TRUE(bad.is_error);
    EXPECT_EQ(bad.text, "LSP 파일 열기 실패: stream did not contain valid UTF-8");
    // The tool's columns count characters, while the language server protocol counts UTF-16 units
    // by default. The a of add is character 18 but unit 20, since each emoji takes two units.
    // Passed on unconverted, 18 would point at the equals sign.
    auto good = lsp_tool(tools, args(R"j({"operation":"goToDefinition","filePath":"emoji.c","line":2,"character":18})j"), settings);
    EXPECT_FALSE(good.is_error) << good.text;
    EXPECT_EQ(good.text, "emoji.c:1:5");
}

}  // namespace
}  // namespace agent
