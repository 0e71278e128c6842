/*
 * Runs structural patterns over fixture files and freshly written sources and checks which lines
 * are reported, the text of each match and the exact error messages. Most tests go through one
 * checked search helper and compare line numbers only, so a table row can hold a pattern, a source
 * and its expected lines. Failure tests call the search directly, because they need the error
 * itself. The tree tests record what the callback receives for each file, then compare those
 * records between thread counts or with separate searches of the same files.
 */
#include "astgrep/search.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tree_sitter/api.h>

// The full language record, to make grammars of other ABI versions.
#include "parser.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "astgrep/lang.hpp"
#include "testing/file_pool_size.hpp"
#include "testing/temp_dir.hpp"
#include "base/utf8.hpp"

namespace astgrep {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Ends without a slash, so each use adds "/name". The macro has to expand to something a string
// can be built from.
const std::string fixtures = VANTOREL_TEST_FIXTURES;

// Keeps one entry per match in the order given, so two matches on one line would give that line
// twice and a wrong order fails the comparison.
std::vector<std::size_t> lines_of(const std::vector<AstMatch>& matches) {
    std::vector<std::size_t> lines;
    for (const AstMatch& match : matches)
        lines.push_back(match.line);
    return lines;
}

// A failed search is recorded as a test failure here and then gives an empty list. A case that
// expects no matches therefore cannot pass just because the search failed.
std::vector<AstMatch> search_ok(std::string_view pattern, AstLang lang, const std::string& path) {
    auto result = astgrep_search(pattern, ast_lang_grammar(lang), path);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
    return result.ok() ? std::move(result).value() : std::vector<AstMatch>{};
}

// Writes `source` into a fresh file and searches it.
class SourceSearch {
  public:
    // The grammar follows from `lang` alone; `name` only decides what the file is called. A second
    // run with the same name on one object targets the same path, so a test that needs both
    // sources on disk must give two names.
    std::vector<AstMatch> run(std::string_view pattern, AstLang lang, const std::string& source,
                              const std::string& name = "source.txt") {
        const auto path = dir_ / name;
        testing_support::write_file(path, source);
        return search_ok(pattern, lang, path.string());
    }

  private:
    // Held as a member so that the folder lasts as long as the object. GoogleTest builds a new
    // fixture for each parameter, so table cases never share a folder.
    testing_support::TempDir dir_;
};

// The pattern's `$$$` accepts any argument list, an empty one included, while `console` and `log`
// are literal and have to agree.
TEST(AstgrepSearchTest, NamesInThePatternMustBeTheNamesInTheFile) {
    const std::string path = fixtures + "/calls.ts";
    const auto matches = search_ok("console.log($$$)", AstLang::TypeScript, path);
    // foo.bar(1, 2) and console.error(...) are other calls. Line 5 holds two calls and reports one.
    EXPECT_THAT(lines_of(matches), ElementsAre(1, 3, 5, 10));
    // Fatal on purpose: the lines below index the list, which would be out of range if a match
    // were missing.
    ASSERT_EQ(matches.size(), 4u);
    EXPECT_EQ(matches[0].file, path);
    EXPECT_EQ(matches[0].text, "console.log(\"hello\")");
    EXPECT_EQ(matches[1].text, "console.log()");
    EXPECT_EQ(matches[2].text, "console.log(a)");
    EXPECT_EQ(matches[3].text, "console.log(");
}

// The first `$A` binds the text it meets and the second must equal it, case included. The two
// arguments must also be the whole list, so equal first and last arguments are not enough.
TEST(AstgrepSearchTest, RepeatedMetavariableNeedsTheSameTextAndNothingBetween) {
    const auto matches = search_ok("foo($A, $A)", AstLang::TypeScript, fixtures + "/same_arguments.ts");
    // foo(x, y, x) has a third argument; foo(x, X) differs in case.
    EXPECT_THAT(lines_of(matches), ElementsAre(1, 4));
}

TEST(AstgrepSearchTest, NestedMatchesAreNotReported) {
    const auto matches = search_ok("if ($C) { $$$ }", AstLang::TypeScript, fixtures + "/nested_if.ts");
    // The outer ifs on lines 1 and 6 hide the ones inside them.
    EXPECT_THAT(lines_of(matches), ElementsAre(1, 6));
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].text, "if (a) {");
    EXPECT_EQ(matches[1].text, "if (a.b) {");
    // Only the inner if on line 7 tests `c`.
    EXPECT_THAT(lines_of(search_ok("if (c) { $$$ }", AstLang::TypeScript, fixtures + "/nested_if.ts")),
                ElementsAre(7));
}

// A pattern, a source and the lines a person reading the source would point at.
struct MatchCase {
    // Appears only in the printed parameter, through `PrintTo`; the generated test names carry the
    // case's index instead.
    std::string name;
    AstLang lang;
    // Without the dot; it completes the file name "case." and has no say in the grammar.
    std::string extension;
    std::string pattern;
    std::string source;
    // One number per expected match, counted from 1 and in the order the search reports them,
    // since the comparison is ordered. Empty means that the search must succeed and find nothing.
    std::vector<std::size_t> lines;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.name;
}

class StructuralMatchTest : public ::testing::TestWithParam<MatchCase> {
  protected:
    SourceSearch search_;
};

TEST_P(StructuralMatchTest, FindsTheLinesAPersonWouldPointAt) {
    const MatchCase& c = GetParam();
    EXPECT_THAT(lines_of(search_.run(c.pattern, c.lang, c.source, "case." + c.extension)),
                ElementsAreArray(c.lines));
}

// Shapes met in the kernel's drivers: the calls by name, whatever their arguments and wherever
// they stand; comments inside a call do not hide it.
const std::string kernel_locks =
    "static void f(struct adapter *adapter, struct pci_dev *pdev)\n"  // 1
    "{\n"
    "\tunsigned long flags;\n"
    "\tspin_lock_irqsave(&adapter->stats_lock, flags);\n"  // 4
    "\tmodule_param(debug, int, 0);\n"
    "\tdev_err(&pdev->dev, \"no memory\\n\");\n"
    "\tmemset(a, 0, 4);\n"
    "\tif (spin_lock_irqsave(&adapter->lock, flags))\n"  // 8
    "\t\treturn;\n"
    "\tspin_unlock_irqrestore(&adapter->stats_lock, flags);\n"
    "\tspin_lock_irqsave(&adapter->lock);\n"
    "\tspin_lock_irqsave(&adapter->lock, /* saved */ flags);\n"  // 12
    "\tspin_lock_irqsave(&adapter->lock, flags, 1);\n"
    "}\n";

const std::string kernel_returns =
    "int probe(void)\n"
    "{\n"
    "\tif (!buf)\n"
    "\t\treturn -ENOMEM;\n"  // 4
    "\tif (bad)\n"
    "\t\treturn -EINVAL;\n"
    "\treturn ENOMEM;\n"
    "\t/* return -ENOMEM; */\n"
    "\treturn - ENOMEM ;\n"  // 9
    "\treturn -ENOMEM + 1;\n"
    "\treturn -(ENOMEM);\n"
    "}\n";

const std::string kernel_copies =
    "void g(struct a *dst, const struct a *src, char *buf, const char *s, size_t len)\n"
    "{\n"
    "\tmemcpy(dst, src, sizeof(*dst));\n"  // 3
    "\tmemcpy(dst, src, sizeof(struct a));\n"  // 4
    "\tmemset(dst, 0, sizeof(*dst));\n"
    "\tstrscpy(buf, s, sizeof(buf));\n"
    "\tmemcpy(buf, s, len);\n"
    "\tmemcpy(buf, s, sizeof(buf) - 1);\n"
    "\tmemcpy(buf, s, sizeof(u8 *));\n"  // 9
    "}\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, StructuralMatchTest,
    ::testing::Values(
        MatchCase{"CSpinLockCalls", AstLang::C, "c", "spin_lock_irqsave($L, $F)", kernel_locks, {4, 8, 12}},
        MatchCase{"CSpinLockStatements", AstLang::C, "c", "spin_lock_irqsave($L, $F);", kernel_locks, {4, 12}},
        MatchCase{"CReturnOneErrorCode", AstLang::C, "c", "return -ENOMEM;", kernel_returns, {4, 9}},
        MatchCase{"CCopyOfASize", AstLang::C, "c", "memcpy($D, $S, sizeof($T))", kernel_copies, {3, 4, 9}},
        MatchCase{"CRepeatedArgument", AstLang::C, "c", "foo($A, $A)",
                  "void h(void) {\n  foo(x, x);\n  foo(x, y, x);\n  foo(x, y);\n  foo(p->a, p->a);\n}\n", {2, 5}},
        MatchCase{"CIfWithBlock", AstLang::C, "c", "if ($C) { $$$ }",
                  "void h(void) {\n  if (x) { a(); }\n  if (x) a();\n  if (x) {}\n}\n", {2, 4}},
        MatchCase{"CppDeleteOfOneObject", AstLang::Cpp, "cpp", "delete $P;",
                  "void f(int* a, int* b) {\n  delete a;\n  delete[] b;\n  g(a);\n}\n", {2}},
        MatchCase{"CppQualifiedCall", AstLang::Cpp, "cpp", "std::move($X)",
                  "void f() {\n  auto a = std::move(x);\n  auto b = std::forward<T>(x);\n  g(std::move(y));\n"
                  "  auto c = move(z);\n}\n",
                  {2, 4}},
        MatchCase{"CppClassByAnyName", AstLang::Cpp, "cpp", "class $C { $$$ };",
                  "#include <x>\nclass A { int x; };\nstruct B { int y; };\nclass C {};\n", {2, 4}},
        MatchCase{"TsNamedCallOnly", AstLang::TypeScript, "ts", "f($$$)",
                  "f();\nf(1);\nf(1, 2, 3);\ng(1);\nx.f(1);\n", {1, 2, 3}},
        MatchCase{"TsManyWithNameBehavesLikeMany", AstLang::TypeScript, "ts", "f($$$ARGS)", "f();\nf(1, 2);\n", {1, 2}},
        // The last argument must be the 9; the run before it may be empty, its comma with it.
        MatchCase{"TsManyThenMoreChildrenNeedsThem", AstLang::TypeScript, "ts", "f($$$, 9)",
                  "f();\nf(9);\nf(1, 9);\nf(1, 2, 9);\nf(1, 2);\nf(9, 1);\n", {2, 3, 4}},
        // Equal names agree across a `$$$` too.
        MatchCase{"TsBindingsAgreeAcrossMany", AstLang::TypeScript, "ts", "f($A, $$$, $A)",
                  "f(x, y, z);\nf(x, y, x);\nf(x, x);\nf(x);\n", {2, 3}},
        MatchCase{"TsFailedCandidateLeavesNoBinding", AstLang::TypeScript, "ts", "f(g($A, 1), $A)",
                  "f(g(x, y), g(z, 1), z);\nf(g(z, 1), z);\nf(g(z, 1), y);\n", {2}},
        MatchCase{"TsOperatorsAndLiteralsMustAgree", AstLang::TypeScript, "ts", "a + 1",
                  "x + 2;\na - 1;\na + 1;\na + 2;\nb = a + 1;\n", {3, 5}},
        MatchCase{"TsMetavariablesStandForAnyOperand", AstLang::TypeScript, "ts", "$A + 1",
                  "x + 1;\nf(y) + 1;\nx + 2;\n", {1, 2}},
        MatchCase{"TsMemberShapeKeptAroundMetavariable", AstLang::TypeScript, "ts", "f($A.b)",
                  "f(x.b);\nf(x.y);\nf(x);\nf(x.y.b);\n", {1, 4}},
        MatchCase{"TsLowerCaseDollarNameIsLiteral", AstLang::TypeScript, "ts", "f($x)", "f(y);\nf(1);\nf($x);\n", {3}},
        // Semicolons are optional in the language: a pattern without one matches a statement with one.
        MatchCase{"TsDeclarationWithOrWithoutSemicolon", AstLang::TypeScript, "ts", "const $X = 1",
                  "const a = 1;\nconst b = 1\nlet c = 1;\nconst d = 2;\nconst e = 1, f = 1;\n", {1, 2}},
        // A pattern that is only a metavariable matches the root of every non-empty file.
        MatchCase{"TsLoneMetavariableMatchesTheRoot", AstLang::TypeScript, "ts", "$A", "\nlet a = 1;\nlet b = 2;\n", {2}},
        MatchCase{"TsEmptyFileHasNoMatches", AstLang::TypeScript, "ts", "if (a) {}", "", {}},
        // An unparsable pattern only meets ERROR nodes.
        MatchCase{"TsBrokenPatternMatchesOnlyErrors", AstLang::TypeScript, "ts", "if (", "if (a) {}\nlet x = 1;\n", {}},
        MatchCase{"PyCallsByName", AstLang::Python, "py", "print($$$)",
                  "print(1)\nx = 1\nif x:\n    print()\nlog(1)\ny = print(2)\n", {1, 4, 6}},
        MatchCase{"PyMethodCallWithOneArgument", AstLang::Python, "py", "$X.append($Y)",
                  "items.append(x)\nitems.extend(x)\nitems.append(a, b)\nself.seen.append(f(x))\n", {1, 4}},
        MatchCase{"PyMethodTakingOnlySelf", AstLang::Python, "py", "def $F(self): $$$",
                  "class A:\n    def a(self):\n        pass\n    def b(self, x):\n        pass\n    def c(this):\n"
                  "        pass\n",
                  {2}},
        MatchCase{"RustUnwrapCalls", AstLang::Rust, "rs", "$X.unwrap()",
                  "fn f() {\n    let a = x.unwrap();\n    let b = x.expect(\"e\");\n    let c = x.unwrap_or(1);\n"
                  "    g(y.unwrap());\n}\n",
                  {2, 5}},
        MatchCase{"RustMacroByName", AstLang::Rust, "rs", "println!($$$)",
                  "fn f() {\n    println!(\"{}\", x);\n    eprintln!(\"{}\", x);\n    println!();\n}\n", {2, 4}},
        MatchCase{"RustFunctionWithReturnType", AstLang::Rust, "rs", "fn $NAME($$$) -> $RET { $$$ }",
                  "fn add(a: i32, b: i32) -> i32 {\n    a + b\n}\nfn none() {}\n", {1}}));

TEST(AstgrepSearchTest, CarriageReturnsAreDroppedAndLinesCountLineFeeds) {
    SourceSearch search;
    const auto matches = search.run("console.log($$$)", AstLang::TypeScript,
                                    "console.log(1);\r\nfoo(2);\r\n\r\nconsole.log(\r\n  3);\r\n", "crlf.ts");
    EXPECT_THAT(lines_of(matches), ElementsAre(1, 4));
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].text, "console.log(1)");
    EXPECT_EQ(matches[1].text, "console.log(");
}

// Files are read whole whatever their size, across the sizes the reader grows its buffer at: the
// match is the file's last bytes, with no line feed after it.
TEST(AstgrepSearchTest, FilesAreReadToTheirLastByteWhateverTheirSize) {
    const std::string call = "console.log(1)";
    // The sizes sit just below, at and just above 64 KiB, at twice that, and at one that is no
    // multiple of it. The first is the 14 bytes of the call alone, with nothing before it.
    for (const std::size_t size : {call.size(), std::size_t{65'535}, std::size_t{65'536}, std::size_t{65'537},
                                   std::size_t{131'072}, std::size_t{300'001}}) {
        const std::size_t feeds = size - call.size();
        SourceSearch search;
        const auto matches = search.run("console.log($$$)", AstLang::TypeScript, std::string(feeds, '\n') + call,
                                        "sized.ts");
        ASSERT_EQ(matches.size(), 1u) << size;
        EXPECT_EQ(matches[0].line, feeds + 1) << size;
        EXPECT_EQ(matches[0].text, call) << size;
    }
}

// The 100 characters take 300 bytes, so the line is well over the limit. The two leading spaces
// lie outside the matched call and do not count towards it.
TEST(AstgrepSearchTest, LongFirstLineIsCutOnACharacterBoundary) {
    std::string hangul;
    for (int i = 0; i < 100; ++i)
        hangul += "가";
    SourceSearch search;
    const auto matches = search.run("console.log($$$)", AstLang::TypeScript,
                                    "  console.log(\"" + hangul + "\");\n", "long.ts");
    ASSERT_EQ(matches.size(), 1u);
    // 13 bytes of `console.log("` and 62 characters of 3 bytes: the 63rd would cross byte 200.
    EXPECT_EQ(matches[0].text.size(), 199u);
    EXPECT_TRUE(vantorel_core::is_valid_utf8(matches[0].text));
    // 186 bytes are the 62 whole characters that fit. The text simply stops there, with no mark to
    // show that it was cut.
    EXPECT_EQ(matches[0].text, "console.log(\"" + hangul.substr(0, 186));
}

TEST(AstgrepSearchTest, TextIsTrimmedOfUnicodeWhiteSpace) {
    SourceSearch search;
    // A no-break space and an ideographic space inside the matched block's first line.
    const auto matches = search.run("{ $$$ }", AstLang::TypeScript, "{\u00a0\u3000\n  x;\n}\n", "ws.ts");
    ASSERT_EQ(matches.size(), 1u);
    // The first line of the block is six bytes: the brace, two for U+00A0 and three for U+3000.
    // Trimming only ASCII white space would leave all six.
    EXPECT_EQ(matches[0].text, "{");
}

// One pattern per language, matching in that language.
struct LanguageCase {
    AstLang lang;
    // Names the file and labels the case. Rows that use another extension for the same language
    // still get the grammar of `lang`.
    std::string extension;
    std::string pattern;
    std::string source;
    // An empty list checks that a pattern which is valid for the language does not match unrelated
    // source.
    std::vector<std::size_t> lines;
};

// The two JSON rows share extension and pattern and so print alike; only the index in the test
// name tells them apart.
void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.extension << ": " << c.pattern;
}

class LanguageMatchTest : public ::testing::TestWithParam<LanguageCase> {
  protected:
    SourceSearch search_;
};

TEST_P(LanguageMatchTest, PatternMatchesInItsLanguage) {
    const LanguageCase& c = GetParam();
    EXPECT_THAT(lines_of(search_.run(c.pattern, c.lang, c.source, "sample." + c.extension)),
                ElementsAreArray(c.lines));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, LanguageMatchTest,
    ::testing::Values(
        LanguageCase{AstLang::TypeScript,
                     "ts",
                     "function $F($$$) { $$$ }",
                     "function a(x: number) { return x; }\nconst b = 1;\nfunction c() {}\n",
                     {1, 3}},
        LanguageCase{AstLang::TypeScript,
                     "jsx",
                     "interface $I { $$$ }",
                     "interface P { a: string }\nlet q = 1;\n",
                     {1}},
        LanguageCase{AstLang::Rust,
                     "rs",
                     "fn $NAME($$$) -> $RET { $$$ }",
                     "fn add(a: i32, b: i32) -> i32 {\n    a + b\n}\nfn none() {}\n",
                     {1}},
        LanguageCase{AstLang::Python, "py", "print($$$)", "print(1)\nx = 1\nif x:\n    print()\n", {1, 4}},
        LanguageCase{AstLang::Go,
                     "go",
                     "func $F($$$) { $$$ }",
                     "package main\n\nfunc a() {}\n\nvar v = 1\n\nfunc b(x int) int { return x }\n",
                     {3}},
        LanguageCase{AstLang::Bash, "sh", "$A | wc -l", "ls | wc -l\necho hi\ncat f | wc -c\nfind . | wc -l\n", {1, 4}},
        // An object of one key "c" whose value is an array.
        LanguageCase{AstLang::Json, "json", "{\"c\": [$$$]}",
                     "\n{\n  \"a\": [1, 2],\n  \"b\": {\"c\": [3]}\n}\n", {4}},
        LanguageCase{AstLang::Json, "json", "{\"c\": [$$$]}", "{\"c\": 1}\n", {}},
        LanguageCase{AstLang::Ruby, "rb", "puts $A", "puts 1\nputs\nx = 2\nputs x\nprint x\n", {1, 4}},
        // The roots of C, C++, CSS and YAML are unwrapped like the others: a pattern finds the
        // construct wherever it stands in the file, not only a file made of it alone.
        LanguageCase{
            AstLang::C, "c", "int $F(void) { $$$ }", "struct S { int a; };\nint f(void) { return 1; }\n", {2}},
        LanguageCase{AstLang::C, "h", "int $F(void) { $$$ }", "struct S { int a; };\n", {}},
        LanguageCase{AstLang::C,
                     "c",
                     "free($A);",
                     "void f(char *p, char *q) {\n  free(p);\n  p = q;\n  free(q);\n}\n",
                     {2, 4}},
        LanguageCase{AstLang::Cpp, "cpp", "class $C { $$$ };", "#include <x>\nclass A { int x; };\n", {2}},
        LanguageCase{AstLang::Cpp, "hpp", "class $C { $$$ };", "#include <x>\nint y;\n", {}},
        LanguageCase{AstLang::Cpp,
                     "cc",
                     "delete $P;",
                     "void f(int* a) {\n  delete a;\n  g(a);\n}\n",
                     {2}},
        LanguageCase{AstLang::Css, "css", "$S { color: $C; }", "p {}\nh1 { color: red; }\n", {2}},
        LanguageCase{AstLang::Css, "scss", "a { color: $C; }", "p {}\n", {}},
        LanguageCase{
            AstLang::Html, "html", "<img src=\"$S\">", "<ul>\n  <li><img src=\"a.png\"></li>\n</ul>\n", {2}},
        LanguageCase{AstLang::Yaml, "yaml", "name: $N", "name: app\nversion: 1\n", {1}},
        LanguageCase{AstLang::Yaml, "yml", "name: $N", "- 1\n- 2\n", {}},
        LanguageCase{AstLang::Markdown, "md", "# $T", "# Title\n\ntext\n\n## Sub\n\n# Other\n", {1, 7}}));

TEST(AstgrepSearchFailureTest, UnreadableOrNonUtf8FileFailsWithThePath) {
    testing_support::TempDir dir;
    // Not UTF-8, missing, a folder, and a name that a NUL would cut down to an existing file.
    const std::vector<std::string> paths = {fixtures + "/not_utf8.ts", (dir / "missing.ts").string(),
                                            dir.path().string(),
                                            fixtures + "/calls.ts" + std::string(1, '\0') + "x"};
    // All four causes must give the same message, which differs only in the path.
    for (const std::string& path : paths) {
        auto result = astgrep_search("console.log($$$)", ast_lang_grammar(AstLang::TypeScript), path);
        ASSERT_FALSE(result.ok()) << path;
        // Both sides are compared as whole strings, so for the last path the message must keep the
        // NUL and the "x" after it. Had the path been cut at the NUL, calls.ts would have been
        // read and the search would have succeeded.
        EXPECT_EQ(result.error().message, "파일 읽기 실패: " + path);
    }
}

// Checks both sides of the depth limit: 5000 levels must come back as an ordinary parse error that
// quotes the whole pattern, and 100 levels must still work.
TEST(AstgrepSearchFailureTest, PatternNestedTooDeeplyIsRefusedInsteadOfOverflowingTheStack) {
    const std::string deep = std::string(5000, '(') + "x" + std::string(5000, ')');
    auto result = astgrep_search(deep, ast_lang_grammar(AstLang::TypeScript), fixtures + "/calls.ts");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, "패턴 파싱 실패: " + deep);

    SourceSearch search;
    const std::string nested = std::string(100, '(') + "x" + std::string(100, ')');
    EXPECT_THAT(lines_of(search.run(nested, AstLang::TypeScript, "y;\n" + nested + ";\n", "deep.ts")),
                ElementsAre(2));
}

// A copy of a real grammar that claims another ABI version.
TSLanguage with_abi(AstLang lang, std::uint32_t abi) {
    // Copies only the record; the tables it points to are still those of the real grammar. Callers
    // pass the address of the copy, so they must keep it alive while a search uses it.
    TSLanguage copy = *ast_lang_grammar(lang);
    copy.abi_version = abi;
    return copy;
}

TEST(AstgrepSearchFailureTest, GrammarOutsideTheSupportedAbiGivesTheLanguageError) {
    const std::string path = fixtures + "/calls.ts";
    // The nearest versions outside the accepted range of 13 to 15, one on each side.
    for (std::uint32_t abi : {12u, 16u}) {
        const TSLanguage grammar = with_abi(AstLang::TypeScript, abi);
        auto result = astgrep_search("console.log($$$)", &grammar, path);
        ASSERT_FALSE(result.ok()) << abi;
        EXPECT_EQ(result.error().message, "Incompatible language version " + std::to_string(abi) +
                                              ". Expected minimum 13, maximum 15");
    }
    // A null grammar is an error result like the others, reported as version 0.
    auto result = astgrep_search("x", nullptr, path);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, "Incompatible language version 0. Expected minimum 13, maximum 15");
}

// Both the file and the grammar are bad here, so the message shows which check comes first. The
// tree search has to keep this order as well.
TEST(AstgrepSearchFailureTest, FileIsReadBeforeTheGrammarIsChecked) {
    const TSLanguage grammar = with_abi(AstLang::TypeScript, 12);
    auto result = astgrep_search("x", &grammar, fixtures + "/not_utf8.ts");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, "파일 읽기 실패: " + fixtures + "/not_utf8.ts");
}

// One file's outcome as the tree search handed it over.
struct TakenFile {
    std::string path;
    // Empty both for a file without matches and for one that failed; `error` tells the two apart.
    std::vector<std::size_t> lines;
    std::string error;
    // Compares all fields, so comparing two vectors of these checks the files, their order, their
    // lines and their messages at once.
    bool operator==(const TakenFile&) const = default;
};

std::vector<TakenFile> search_tree_with_pool(std::size_t threads, const std::string& start, std::size_t stop_after) {
    // Sets the pool size before the search starts and holds it until the function returns.
    testing_support::ScopedFilePoolSize pool(threads);
    std::vector<TakenFile> taken;
    astgrep_search_tree(
        "console.log($$$)", ast_lang_grammar(AstLang::TypeScript), start,
        [](std::string_view path) { return path.ends_with(".ts"); },
        [&](std::string_view path, FileOutcome& outcome) {
            // Pushes without a lock, so it relies on the outcomes being handed over one at a time,
            // whatever the pool size.
            taken.push_back({std::string(path), outcome ? lines_of(*outcome) : std::vector<std::size_t>{},
                             outcome ? "" : outcome.error().message});
            // Returning false ends the search. The file is recorded first, so a `stop_after` of 1
            // gives one file and 7 gives seven.
            return taken.size() < stop_after;
        });
    return taken;
}

// On many threads the files are parsed and matched ahead, but handed over in walk order, with the
// same outcomes, failures included, and a stop ends the search at the same file.
TEST(AstgrepSearchTreeTest, ParallelSearchHandsFilesInTheOneThreadOrder) {
    testing_support::TempDir dir;
    // A fixed seed: the standard defines this generator's sequence, so every run builds the same
    // files.
    std::mt19937 random(95);
    for (int i = 0; i < 300; ++i) {
        std::string source;
        for (int line = 0, lines = 3 + static_cast<int>(random() % 30); line < lines; ++line)
            source += random() % 4 == 0 ? "console.log(" + std::to_string(line) + ");\n" : "let v" + std::to_string(line) + " = 1;\n";
        // Spreads the files over twelve packages, every fifth file in a folder whose name starts
        // with a dot, so the walk order is not the order in which the files were made.
        const std::string folder = "pkg" + std::to_string(i % 12) + (i % 5 == 0 ? "/.hidden" : "/src");
        if (i % 17 == 0) source += "\xFF";  // not UTF-8: the search fails for it
        testing_support::write_file(dir / (folder + "/f" + std::to_string(i) + (i % 6 == 0 ? ".js" : ".ts")), source);
    }
    // The rule is read relative to pkg3, where it covers f3.ts and f39.ts.
    testing_support::write_file(dir / "pkg3/.ignore", "src/f3*\n");
    // The first three values stop the search part way, when other threads may already be working
    // on later files. 1000 is more than the 300 files written, so that search runs to its end.
    for (std::size_t stop_after : {std::size_t{1}, std::size_t{7}, std::size_t{100}, std::size_t{1000}}) {
        SCOPED_TRACE(stop_after);
        // The run on one thread sets the expected result; the parallel runs must equal it for the
        // same stop.
        const auto single = search_tree_with_pool(1, dir.path().string(), stop_after);
        EXPECT_EQ(search_tree_with_pool(8, dir.path().string(), stop_after), single);
        EXPECT_EQ(search_tree_with_pool(3, dir.path().string(), stop_after), single);
    }
}

// Turns an outcome into a record that owns its path and can be compared, so that both kinds of
// search are put in the same form.
TakenFile taken_file(std::string_view path, const FileOutcome& outcome) {
    return {std::string(path), outcome ? lines_of(*outcome) : std::vector<std::size_t>{},
            outcome ? "" : outcome.error().message};
}

// The tree search compiles the pattern once and keeps a parser per thread, yet each file's outcome,
// failures and their order included, is the one a search of that file alone gives; a thread's
// parser follows the language from search to search.
TEST(AstgrepSearchTreeTest, EachFileGetsTheOutcomeOfItsOwnSearch) {
    testing_support::TempDir dir;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "src/f" + std::to_string(i);
        // Content and extension vary independently, and the filter below accepts every file, so
        // each grammar also meets source written for the other language.
        std::string source = i % 2 == 0 ? "console.log(" + std::to_string(i) + ");\nfn main() {}\n"
                                        : "fn f" + std::to_string(i) + "() { console.log(1); }\n";
        // Six of the 40 files (3, 10, 17, 24, 31 and 38) are not UTF-8. With a refused pattern or
        // grammar these have two faults, and the read error must win as it does in a single
        // search.
        if (i % 7 == 3) source += "\xFF";
        testing_support::write_file(dir / (name + (i % 3 == 0 ? ".rs" : ".ts")), source);
    }
    const std::string deep = std::string(5000, '(') + "x" + std::string(5000, ')');
    // Declared outside the loops because the cases hold its address through every search.
    const TSLanguage old_abi = with_abi(AstLang::TypeScript, 12);
    struct Case {
        std::string pattern;
        const TSLanguage* language;
    };
    // The order matters: Rust stands between TypeScript searches, so a kept parser has to change
    // language and change back. The last case follows two that fail, to show that they leave
    // nothing behind.
    const Case cases[] = {
        {"console.log($$$)", ast_lang_grammar(AstLang::TypeScript)},
        {"fn $NAME() {}", ast_lang_grammar(AstLang::Rust)},
        {deep, ast_lang_grammar(AstLang::TypeScript)},
        {"x", &old_abi},
        {"console.log($A)", ast_lang_grammar(AstLang::TypeScript)},
    };
    for (const std::size_t threads : {std::size_t{1}, std::size_t{3}}) {
        // Set once for all five cases, so that the searches follow one another under the same
        // pool.
        testing_support::ScopedFilePoolSize pool(threads);
        for (const Case& c : cases) {
            // The deep pattern is 10001 characters long, so only its start goes into the trace.
            SCOPED_TRACE(c.pattern.substr(0, 20));
            std::vector<TakenFile> taken, alone;
            astgrep_search_tree(
                c.pattern, c.language, dir.path().string(), [](std::string_view) { return true; },
                [&](std::string_view path, FileOutcome& outcome) {
                    taken.push_back(taken_file(path, outcome));
                    // Searches the same file again by the path just handed over, so messages that
                    // quote the path can be compared word for word.
                    alone.push_back(taken_file(path, astgrep_search(c.pattern, c.language, path)));
                    return true;
                });
            // Without this count, a walk that found nothing would pass the next check with two
            // empty lists.
            EXPECT_EQ(taken.size(), 40u);
            EXPECT_EQ(taken, alone);
        }
    }
}

TEST(AstgrepSearchTest, OldestSupportedAbiIsAccepted) {
    // JSON's grammar is generated for ABI 14; read as 13, the runtime skips the tables 14 added.
    const TSLanguage grammar = with_abi(AstLang::Json, 13);
    testing_support::TempDir dir;
    testing_support::write_file(dir / "a.json", "[1, [1]]\n");
    // The outer array has two elements and does not match `[1]`; the one match is the array inside
    // it.
    auto result = astgrep_search("[1]", &grammar, (dir / "a.json").string());
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_THAT(lines_of(*result), ElementsAre(1));
}

}  // namespace
}  // namespace astgrep
