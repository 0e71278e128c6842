/*
 * Runs the search tools on small temporary projects and compares their text output, mostly in
 * full. The fixed cases pin down context windows, caps, line splitting, ignore rules, error order
 * and the escaping of odd file names. The larger ones check grep against a second way to the
 * answer: one thread against several, a pattern that turns a shortcut off, and a slow matcher that
 * takes one line at a time. Files come in the order of the walk, which is not fixed across
 * projects, so tests with several files sort the lines or accept either order.
 */
#include "agent/tools/search_tools.hpp"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include <re2/re2.h>

#include "testing/file_pool_size.hpp"
#include "tool_test_support.hpp"

namespace agent {
namespace {

namespace fs = std::filesystem;

// Gives every line a feed, the last one included, so the text ends as an ordinary file does.
std::string lines_of(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\n";
    return text;
}

ToolOutput grep(test::ToolProject& project, Json arguments) { return project.call("grep", arguments); }

TEST(GrepTool, ContextWindowsRepeatLinesAsTheWalkOriginallyDid) {
    test::ToolProject project;
    project.write("f.txt", lines_of({"1", "2", "3", "4", "m5", "m6", "7", "8", "9", "10"}));
    EXPECT_EQ(grep(project, {{"pattern", "^m"}, {"context", 2}}),
              ToolOutput::success("# 1 파일, 2 매치\nf.txt:3:3\nf.txt:4:4\nf.txt:5:m5\nf.txt:6:m6\nf.txt:7:7\n"
                                  "f.txt:6:m6\nf.txt:7:7\nf.txt:8:8\n"));
}

TEST(GrepTool, ContextIsCappedAndReadStrictly) {
    test::ToolProject project;
    std::string text;
    for (int i = 1; i <= 30; ++i) text += (i == 15 ? "hit" : "l" + std::to_string(i)) + "\n";
    project.write("f.txt", text);
    const auto wide = grep(project, {{"pattern", "hit"}, {"context", 50}});
    EXPECT_NE(wide.text.find("f.txt:5:l5\n"), std::string::npos);
    EXPECT_EQ(wide.text.find("f.txt:4:"), std::string::npos);
    EXPECT_NE(wide.text.find("f.txt:25:l25\n"), std::string::npos);
    EXPECT_EQ(wide.text.find("f.txt:26:"), std::string::npos);
    // A negative number and a number given as a string both count as no context, instead of being
    // converted or reported as an error.
    for (const Json& context : {Json(-1), Json("3")})
        EXPECT_EQ(grep(project, {{"pattern", "hit"}, {"context", context}}),
                  ToolOutput::success("# 1 파일, 1 매치\nf.txt:15:hit\n"));
    // Count mode lists one total for a file, so context has no effect on it.
    EXPECT_EQ(grep(project, {{"pattern", "hit"}, {"context", 3}, {"output_mode", "count"}}),
              ToolOutput::success("# 1 파일, 1 매치\nf.txt:1\n"));
}

TEST(GrepTool, ContextAtTheEdgesOfTheFile) {
    test::ToolProject project;
    project.write("f.txt", "hit\nb\nhit");
    // Five lines of context are clamped to the three the file has. The last line has no feed but
    // still counts as a line, and it appears twice: as context of the first match, then as a match
    // itself.
    EXPECT_EQ(grep(project, {{"pattern", "hit"}, {"context", 5}}),
              ToolOutput::success("# 1 파일, 2 매치\nf.txt:1:hit\nf.txt:2:b\nf.txt:3:hit\nf.txt:3:hit\n"));
}

TEST(GrepTool, ResultCapInEachMode) {
    test::ToolProject project;
    std::string many;
    for (int i = 0; i < 150; ++i) many += "match\n";
    project.write("big.txt", many);
    const auto content = grep(project, {{"pattern", "match"}});
    // Without max_results the cap is 100, and the header counts the matches listed, not the 150 in
    // the file. Calling rfind from position 0 tests for a prefix.
    EXPECT_EQ(content.text.rfind("# 1 파일, 100 매치\n", 0), 0u);
    EXPECT_NE(content.text.find("big.txt:100:match\n… (최대 결과 도달 — head_limit/패턴을 좁히세요)\n"), std::string::npos);
    EXPECT_EQ(content.text.find("big.txt:101:"), std::string::npos);

    // A cap of 0 is raised to 1, so the answer still holds one match and the notice that the cap
    // was reached.
    const auto one = grep(project, {{"pattern", "match"}, {"max_results", 0}});
    EXPECT_EQ(one, ToolOutput::success("# 1 파일, 1 매치\nbig.txt:1:match\n… (최대 결과 도달 — head_limit/패턴을 좁히세요)\n"));

    for (const char* name : {"a.txt", "b.txt", "c.txt"}) project.write(std::string("more/") + name, "match\n");
    const auto files = grep(project, {{"pattern", "match"}, {"output_mode", "files_with_matches"}, {"max_results", 2}});
    // Four files match and the cap is 2, so three feeds mean the header and two paths. This mode
    // stops without the notice that content mode adds.
    EXPECT_EQ(std::count(files.text.begin(), files.text.end(), '\n'), 3) << files.text;
    EXPECT_EQ(files.text.find("최대 결과"), std::string::npos);

    // Count mode ignores the cap: all 150 + 3 matches in 4 files are reported even though
    // max_results is 1.
    auto counted = grep(project, {{"pattern", "match"}, {"output_mode", "count"}, {"max_results", 1}});
    EXPECT_EQ(counted.text.rfind("# 4 파일, 153 매치\n", 0), 0u) << counted.text;
    EXPECT_NE(counted.text.find("big.txt:150\n"), std::string::npos);
    EXPECT_NE(counted.text.find("more/a.txt:1\n"), std::string::npos);
}

// The limit counts the results of the files before: it cuts the second file after its first match.
TEST(GrepTool, ACapReachedInALaterFileCutsThatFile) {
    test::ToolProject project;
    project.write("x.txt", "hit\nhit\nhit\n");
    project.write("y.txt", "hit\nhit\nhit\n");
    // Either file may come first in the walk, so both orders are accepted. What is fixed is the
    // split: three matches from the first file and one from the second.
    const auto expected = [](const char* first, const char* second) {
        return ToolOutput::success(fmt::format("# 2 파일, 4 매치\n{0}:1:hit\n{0}:2:hit\n{0}:3:hit\n{1}:1:hit\n"
                                               "… (최대 결과 도달 — head_limit/패턴을 좁히세요)\n",
                                               first, second));
    };
    // With 8 threads the second file can be finished before the first, yet the cap must still be
    // used up in the order of the walk.
    for (std::size_t threads : {1u, 8u}) {
        testing_support::ScopedFilePoolSize pool(threads);
        const ToolOutput capped = grep(project, {{"pattern", "hit"}, {"max_results", 4}});
        EXPECT_TRUE(capped == expected("x.txt", "y.txt") || capped == expected("y.txt", "x.txt")) << capped.text;
    }
}

TEST(GrepTool, LinesAreSplitAtFeedsAndClipped) {
    test::ToolProject project;
    project.write("crlf.txt", "a\r\nb\r\n");
    project.write("cr.txt", "x\ry");
    // The second line is 199 bytes plus a 3-byte character, 202 in all. A cut at exactly 200 would
    // split that character, so the clipped line ends at 199.
    project.write("long.txt", std::string(300, 'z') + "\n" + std::string(199, 'w') + "한\n");
    // The carriage return before a feed belongs to the line ending. Were it left in the line, "$"
    // would not match right after the letter.
    EXPECT_EQ(grep(project, {{"pattern", "^[ab]$"}}), ToolOutput::success("# 1 파일, 2 매치\ncrlf.txt:1:a\ncrlf.txt:2:b\n"));
    // A carriage return with no feed after it ends no line: the file is one line, and the pattern
    // can match the character inside it.
    EXPECT_EQ(grep(project, {{"pattern", "^x\\ry$"}}), ToolOutput::success("# 1 파일, 1 매치\ncr.txt:1:x\ry\n"));
    EXPECT_EQ(grep(project, {{"pattern", "z"}}), ToolOutput::success("# 1 파일, 1 매치\nlong.txt:1:" + std::string(200, 'z') + "\n"));
    EXPECT_EQ(grep(project, {{"pattern", "w"}}), ToolOutput::success("# 1 파일, 1 매치\nlong.txt:2:" + std::string(199, 'w') + "\n"));
}

TEST(GrepTool, NoMatchSpansLines) {
    test::ToolProject project;
    project.write("f.txt", "a\nb\nfoo bar\n");
    EXPECT_EQ(grep(project, {{"pattern", "a\\sb"}}), ToolOutput::success("(일치 없음)"));
    EXPECT_EQ(grep(project, {{"pattern", "a[^x]b"}}), ToolOutput::success("(일치 없음)"));
    EXPECT_EQ(grep(project, {{"pattern", "(?s)a.b"}}), ToolOutput::success("(일치 없음)"));
    EXPECT_EQ(grep(project, {{"pattern", "\\Afoo"}}), ToolOutput::success("# 1 파일, 1 매치\nf.txt:3:foo bar\n"));
    EXPECT_EQ(grep(project, {{"pattern", "bar\\z"}}), ToolOutput::success("# 1 파일, 1 매치\nf.txt:3:foo bar\n"));
    EXPECT_EQ(grep(project, {{"pattern", "^B$"}, {"ignore_case", true}}), ToolOutput::success("# 1 파일, 1 매치\nf.txt:2:b\n"));
    // The string "true" is not taken as the boolean, so case still counts and "B" finds nothing.
    EXPECT_EQ(grep(project, {{"pattern", "^B$"}, {"ignore_case", "true"}}), ToolOutput::success("(일치 없음)"));
}

TEST(GrepTool, InvalidUtf8FilesAreSkippedEvenPastTheCap) {
    test::ToolProject project;
    // Matches first, the invalid byte far behind them (in a later chunk of the read).
    std::string text;
    for (int i = 0; i < 5; ++i) text += "needle\n";
    text += std::string(600 * 1024, 'x') + "\n\xFF\n";
    project.write("bad.txt", text);
    // The cap of 2 is reached within the first few bytes, but the rest of the file must still be
    // read: the invalid byte more than 600 KiB later drops the file and its matches.
    EXPECT_EQ(grep(project, {{"pattern", "needle"}, {"max_results", 2}}), ToolOutput::success("(일치 없음)"));
    project.write("good.txt", "needle\n");
    EXPECT_EQ(grep(project, {{"pattern", "needle"}}), ToolOutput::success("# 1 파일, 1 매치\ngood.txt:1:needle\n"));
}

TEST(GrepTool, AnInvalidByteBeforeTheMatchesAlsoSkipsTheFile) {
    test::ToolProject project;
    // Here the invalid byte comes first. In the short file it sits right beside the match, while
    // in the long one over 600 KiB lie between them, so the verdict must carry over to later
    // reads.
    project.write("short.txt", "\xFF\nneedle\n");
    project.write("long.txt", "\xFF\n" + std::string(600 * 1024, 'x') + "\nneedle\n");
    project.write("plain.txt", "no match\n");
    project.write("unmatched.txt", "\xFF no match\n");
    // Listing files needs just one match and counting needs no text, but both modes must skip the
    // same files as content mode.
    for (const char* mode : {"content", "count", "files_with_matches"})
        EXPECT_EQ(grep(project, {{"pattern", "needle"}, {"output_mode", mode}}), ToolOutput::success("(일치 없음)")) << mode;
}

TEST(GrepTool, GlobFilterPathAndIgnoreRules) {
    test::ToolProject project;
    project.write("main.rs", "hit\n");
    project.write("src/lib.rs", "hit\n");
    project.write("src/notes.md", "hit\n");
    // Hidden files are searched like others; being left out takes an ignore rule.
    project.write(".hidden.rs", "hit\n");
    project.write("target/out.rs", "hit\n");
    project.write(".gitignore", "target/\nsrc/ignored.rs\n");
    project.write("src/ignored.rs", "hit\n");
    const auto rs = grep(project, {{"pattern", "hit"}, {"glob", "*.rs"}, {"output_mode", "files_with_matches"}});
    std::vector<std::string> found;
    std::string line;
    // Skips the header, then takes each path up to its feed. The paths are sorted next because the
    // walk's order is not fixed.
    for (std::size_t at = rs.text.find('\n') + 1; at < rs.text.size(); at = rs.text.find('\n', at) + 1)
        found.push_back(rs.text.substr(at, rs.text.find('\n', at) - at));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{".hidden.rs", "main.rs", "src/lib.rs"}));
    // Ignore rules apply to the walk. A file named directly as the path is searched even though
    // ".gitignore" lists it.
    EXPECT_EQ(grep(project, {{"pattern", "hit"}, {"path", "src/ignored.rs"}}),
              ToolOutput::success("# 1 파일, 1 매치\nsrc/ignored.rs:1:hit\n"));
    EXPECT_EQ(grep(project, {{"pattern", "hit"}, {"path", "../"}}), ToolOutput::failure("루트 밖 경로 거부"));
    // A path that does not exist gets the same answer as one outside the root.
    EXPECT_EQ(grep(project, {{"pattern", "hit"}, {"path", "nope"}}), ToolOutput::failure("루트 밖 경로 거부"));
}

// A project of 600 files in 30 folders: most with a few matching lines, some with invalid UTF-8
// after their matches, some ignored, some hidden.
void write_scattered_matches(test::ToolProject& project) {
    // The fixed seed gives the same tree on every run, so a failure can be repeated.
    std::mt19937 random(95);
    project.write(".gitignore", "*.skip\nbuild/\n");
    for (int i = 0; i < 600; ++i) {
        const std::string folder = (i % 7 == 0 ? ".hidden" : i % 11 == 0 ? "build" : "dir") + std::to_string(i % 30);
        std::string text;
        const int lines = 5 + static_cast<int>(random() % 40);
        for (int line = 0; line < lines; ++line)
            text += random() % 9 == 0 ? "call needle_" + std::to_string(line) + "(x);\n" : "plain line " + std::to_string(line) + "\n";
        // The bad byte goes at the end, after any matches, so a scan has already collected results
        // by the time it must drop the file.
        if (i % 13 == 0) text += "\xFF\n";
        const char* extension = i % 5 == 0 ? ".skip" : i % 3 == 0 ? ".rs" : ".txt";
        project.write(folder + "/sub" + std::to_string(i % 4) + "/f" + std::to_string(i) + extension, text);
    }
}

// The same output, order and caps with the files scanned on many threads as on one; a cap that
// falls inside a file cuts it at the same line.
TEST(GrepTool, ParallelSearchGivesTheOneThreadSearchOutput) {
    test::ToolProject project;
    write_scattered_matches(project);
    // The cases cover every output mode and an unknown one, with caps from 0 to far above the
    // number of matches. A cap of 37 with context is likely to fall within a file, where a cut at
    // the wrong line would show.
    const Json cases[] = {
        {{"pattern", "needle_[0-9]+"}},
        {{"pattern", "needle_[0-9]+"}, {"max_results", 1'000'000}},
        {{"pattern", "needle_[0-9]+"}, {"max_results", 37}, {"context", 2}},
        {{"pattern", "NEEDLE_1"}, {"ignore_case", true}, {"max_results", 0}},
        {{"pattern", "needle"}, {"output_mode", "files_with_matches"}, {"max_results", 15}},
        {{"pattern", "needle"}, {"output_mode", "count"}, {"max_results", 1}},
        {{"pattern", "needle"}, {"output_mode", "other"}},
        {{"pattern", "needle_3"}, {"glob", "**/*.rs"}, {"context", 1}, {"max_results", 500}},
        {{"pattern", "^plain line 4$"}, {"path", "dir3"}},
        {{"pattern", "nothing matches this"}},
    };
    for (const Json& arguments : cases) {
        SCOPED_TRACE(arguments.dump());
        // The lambda limits the one-thread pool to this search, so it is gone before the larger
        // pools are set up.
        ToolOutput single = [&] {
            testing_support::ScopedFilePoolSize pool(1);
            return grep(project, arguments);
        }();
        for (std::size_t threads : {2u, 8u}) {
            testing_support::ScopedFilePoolSize pool(threads);
            EXPECT_EQ(grep(project, arguments), single) << threads << " threads";
        }
    }
}

TEST(GrepTool, ErrorsComeInStepOrder) {
    test::ToolProject project;
    // All three arguments are wrong: RE2 has no lookahead, the glob's bracket is not closed and
    // the path leaves the root. The expression is reported first, and with that corrected below,
    // the glob comes before the path.
    const auto regex = grep(project, {{"pattern", "a(?=b)"}, {"glob", "[a"}, {"path", "../x"}});
    EXPECT_TRUE(regex.is_error);
    EXPECT_EQ(regex.text.rfind("정규식 오류: ", 0), 0u);
    EXPECT_NE(regex.text.find("\n(grep 은 RE2 문법입니다"), std::string::npos);
    const auto glob = grep(project, {{"pattern", "a"}, {"glob", "[a"}, {"path", "../x"}});
    EXPECT_TRUE(glob.is_error);
    EXPECT_EQ(glob.text.rfind("glob 오류: ", 0), 0u);
    // A pattern that is not a string is reported as missing, not turned into text.
    EXPECT_EQ(grep(project, {{"pattern", 5}}), ToolOutput::failure("pattern 누락"));
}

// Whole chunks are tested before their lines; a pattern that switches the test off ("(?-m:)" is an
// empty group) must find exactly the same lines.
TEST(GrepTool, ChunkTestNeverHidesALineMatch) {
    test::ToolProject project;
    std::mt19937 random(11);
    const char* pieces[] = {"a", "b", " ", "\n", "\r\n", "ab", "x", "\t"};
    for (int f = 0; f < 20; ++f) {
        std::string text;
        for (int i = 0; i < 400; ++i) {
            const std::size_t pick = random() % 8;
            // Index 4 is "\r\n". Even-numbered files skip it, so chunks both with and without
            // carriage returns are tested.
            if (pick == 4 && f % 2 == 0) continue;  // half the files without carriage returns
            text += pieces[pick];
        }
        project.write("f" + std::to_string(f) + ".txt", text);
    }
    // The second half begin with literal text, which a chunk must hold before the expression is tried.
    for (const char* pattern : {"^a", "b$", "^$", "a\\s+b", "\\bab\\b", "^\\s*x", "[^a]b$", "a.b", "(?i)AB$", "x\\s*$",
                                "ab", "abx*", "ab?x", "ab{0}x", "ab{0,}", "ab+", "ba|x", "a\\.b", "b a", "AB"}) {
        for (const bool ignore_case : {false, true}) {
            const Json plain = {{"pattern", pattern}, {"context", 1}, {"max_results", 100000}, {"ignore_case", ignore_case}};
            // The prefix matches the empty text, so it does not change which lines match, and the
            // two outputs can be compared whole, context and order included.
            const Json lines = {{"pattern", std::string("(?-m:)") + pattern}, {"context", 1}, {"max_results", 100000},
                                {"ignore_case", ignore_case}};
            EXPECT_EQ(grep(project, plain), grep(project, lines)) << pattern << (ignore_case ? " ignoring case" : "");
        }
    }
}

// Every line the expression matches on its own, as "path:number:line" sorted, with the header: what
// the tool must list in content mode, found here the slow way, one line at a time.
std::string lines_matched_one_by_one(const std::map<std::string, std::string>& files, const std::string& pattern,
                                     bool ignore_case) {
    RE2::Options options;
    options.set_case_sensitive(!ignore_case);
    const RE2 expression(pattern, options);
    std::vector<std::string> listed;
    std::size_t matched_files = 0;
    for (const auto& [path, text] : files) {
        std::size_t number = 0;
        const std::size_t before = listed.size();
        // Stopping at the end of the text means a final feed adds no empty line: "a\n" is one
        // line, while "a\n\n" is two.
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t feed = std::min(text.find('\n', at), text.size());
            std::string_view line(text.data() + at, feed - at);
            // One carriage return is removed at most, so a line ending in two keeps the first.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++number;
            // PartialMatch gets the line alone, so "^" and "$" mean its ends and no match can
            // reach a neighbouring line.
            if (RE2::PartialMatch(line, expression))
                listed.push_back(fmt::format("{}:{}:{}", path, number, clip_line_200(line)));
            at = feed + 1;
        }
        matched_files += listed.size() > before ? 1 : 0;
    }
    if (listed.empty()) return "(일치 없음)";
    std::sort(listed.begin(), listed.end());
    std::string out = fmt::format("# {} 파일, {} 매치\n", matched_files, listed.size());
    for (const std::string& line : listed) out += line + "\n";
    return out;
}

// The tool's output with its lines after the header sorted, as `lines_matched_one_by_one` lists them.
std::string sorted_listing(const ToolOutput& output) {
    const std::size_t header_end = output.text.find('\n');
    // The answer for no match is one line without a feed, so it has no header to separate and is
    // returned as it is.
    if (header_end == std::string::npos) return output.text;
    std::vector<std::string> lines;
    for (std::size_t at = header_end + 1; at < output.text.size();) {
        const std::size_t feed = output.text.find('\n', at);
        lines.push_back(output.text.substr(at, feed - at));
        at = feed + 1;
    }
    std::sort(lines.begin(), lines.end());
    std::string out = output.text.substr(0, header_end + 1);
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// The literal every match holds, the expression run over whole chunks and the line expression
// must together find exactly the lines the expression matches one by one: near misses of the
// literals, carriage returns, lines of every length, files past one read, on one thread and many.
TEST(GrepTool, FindsTheLinesTheExpressionMatchesOneByOne) {
    test::ToolProject project;
    std::map<std::string, std::string> files;
    // The seed is fixed, so each run searches the same 40 files.
    std::mt19937 random(5);
    const char* pieces[] = {"ab", "ba", "a", "b", "_x", "(", "x", "\n", "\n", "\r\n", "\r", "한", ".", " ", "AB",
                            "aB", "a_x(", "\t", "frob", "nicate", "frobnicate_", "Frob", "abab", "aab", "]", "{",
                            // Near misses of letters compared without case: the Kelvin sign and the long s fold
                            // to "k" and "s", a case bit set on "[" or "@" gives "{" or "`".
                            "spinlock_t", "SpinLock_T", "\xC5\xBFpin\xE2\x84\xAAlock_t", "pinlo", "PINLO", "k",
                            "S", "\xE2\x84\xAA", "\xC5\xBF", "@", "`", "[", "Spin_Lock"};
    for (int f = 0; f < 40; ++f) {
        std::string text;
        // Files 0 to 19 hold as many pieces as their number, so the first is empty. Files 20 to 37
        // hold 240 to 410 pieces, and the last two hold 120000.
        const int count = f < 20 ? f : f < 38 ? 40 + f * 10 : 120'000;  // the last two read in several chunks
        for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
        const std::string path = "d" + std::to_string(f % 3) + "/f" + std::to_string(f) + ".txt";
        project.write(path, text);
        files[path] = text;
    }
    // Some of these, such as "nicatefrob", are not a piece of their own and arise where two pieces
    // meet. "a\nb" can match no single line, so both sides must report no match for it.
    const char* patterns[] = {
        "ab", "ba", "aab", "abab", "bb", "frobnicate_", "obnic", "Frob", "nicatefrob", "a_x[(]", "[a-z]+_x[(]",
        "_x\\(", "x+ab", "(ab)+x", "a(?:b|x)", "ab|ba", "(?i)AB", "A(?i)b", "(?i:a)B", "\\Qa.b\\E", "a\\.b",
        "a\\x62", "\\x{61}b", "^ab", "ab$", "\\bab\\b", "a{2}b", "a{0}b", "a{1,}b", "ab?", "ab*x", "a.b",
        "[ab]+_x", "한", "한+a", "x\\r", "a\\nb", "", "^$", "\\s+$", "(?s).", "(?U)a+b", "(?P<n>ab)x", "[]]a",
        "[^a]b", "[a-]b", "\\pLb", "ab{2,3}", "(a|b)x", "b+a+", "[[:alpha:]]_x", "[(]", "\\{", "x{,3}", "[.]",
        "nicate_?\\(", "\\s\\(", "(?m)^x", "ab\\b", "spinlock_t", "SPINLOCK_T", "pinlo", "spin_lock[(_]",
        "ck_t", "lock", "sK", "(?i)pin(?-i)lock", "Spin_Lock", "[@`]", "`a", "@x", "\\x{212A}", "pinlo.*lock_t",
        // Alternatives, searched for all at once.
        "frob|nicate", "frobnicate_|Spin_Lock|aab", "(frob|nicate)_", "(?:aab|abab)x?", "spin(lock|_lock)", "Frob|FROB",
        "한|abab", "a_x[(]|nicate", "pinlo|ck_t|SpinLock", "(?i)pinlo|lock_t", "(?i)frob(?-i)nicate|Spin", "x\\r|ab\\r",
        "^(frob|abab)", "(frob|abab)$", "\\b(frob|nicate)\\b", "(aab|abab)+_x", "[a-z]+(frob|nicate)",
    };
    // The expected listings do not depend on the pool size, so the slow matcher runs once for each
    // pattern and case setting and serves all three thread counts.
    std::vector<std::pair<Json, std::string>> cases;
    for (const char* pattern : patterns)
        for (const bool ignore_case : {false, true})
            cases.emplace_back(Json{{"pattern", pattern}, {"max_results", 1'000'000}, {"ignore_case", ignore_case}},
                               lines_matched_one_by_one(files, pattern, ignore_case));
    for (const std::size_t threads : {1u, 2u, 8u}) {
        testing_support::ScopedFilePoolSize pool(threads);
        for (const auto& [arguments, expected] : cases)
            EXPECT_EQ(sorted_listing(grep(project, arguments)), expected) << arguments.dump() << " on " << threads << " threads";
    }
}

// A literal, or a set of them, is found wherever it stands: at every offset from a file's start
// (across the finders' blocks of 32 and 16 places and the places after them), at its very end and
// before a last line, in either case when case is ignored (a finder that misses some offsets
// would drop those files).
TEST(GrepTool, AnAlternativeIsFoundAtEveryOffset) {
    test::ToolProject project;
    std::vector<std::string> paths;
    // The three tails put the text at the very end of the file, before more text on its line, and
    // before another line. Their lengths of 0, 9 and 11 bytes differ, which keeps the folder names
    // apart.
    for (const char* tail : {"", "(strchr)\n", "\nnext line\n"}) {
        // 160 offsets cover five blocks of 32, so the text begins at every place within a block
        // and also crosses block ends.
        for (int offset = 0; offset < 160; ++offset) {
            const std::string path = fmt::format("t{}/f{:03}.S", std::strlen(tail), offset);
            // Every third offset is filled with tabs instead of letters, so what stands before the
            // text varies too.
            project.write(path, std::string(offset, offset % 3 == 0 ? '\t' : 'x') + "EXPORT_SYMBOL" + tail);
            paths.push_back(path);
        }
    }
    std::sort(paths.begin(), paths.end());
    // Each file holds the text once, so files and matches are both 480, or 3 tails times 160
    // offsets.
    std::string expected = fmt::format("# {} 파일, {} 매치\n", paths.size(), paths.size());
    for (const std::string& path : paths) expected += path + "\n";
    const struct {
        const char* pattern;
        bool ignore_case;
    } searches[] = {{"EXPORT_SYMBOL|MODULE_DEVICE_TABLE", false}, {"EXPORT_SYMBOL", false}, {"export_symbol", true}};
    for (const auto& search : searches) {
        const ToolOutput found = grep(project, {{"pattern", search.pattern},
                                                {"ignore_case", search.ignore_case},
                                                {"output_mode", "files_with_matches"},
                                                {"max_results", 100000}});
        EXPECT_EQ(sorted_listing(found), expected) << search.pattern;
    }
}

TEST(GrepTool, EmptyPatternMatchesEveryLine) {
    test::ToolProject project;
    project.write("f.txt", "a\n\nb\n");
    // The empty second line is a match too and is listed with nothing after its number. The cap of
    // 2 then leaves out the third line.
    EXPECT_EQ(grep(project, {{"pattern", ""}, {"max_results", 2}}),
              ToolOutput::success("# 1 파일, 2 매치\nf.txt:1:a\nf.txt:2:\n… (최대 결과 도달 — head_limit/패턴을 좁히세요)\n"));
}

TEST(GlobTool, PatternsOverRelativePaths) {
    test::ToolProject project;
    project.write("main.rs", "");
    project.write("src/lib.rs", "");
    project.write(".github/ci.yml", "");
    project.write("skip.rs", "");
    project.write(".gitignore", "skip.rs\n");
    // The link's name fits "*.rs", but the expected lists leave it out: links are not reported as
    // files.
    fs::create_symlink("main.rs", project.path("link.rs"));
    struct Case {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"*.rs", "main.rs\nsrc/lib.rs"},  {"**/*.rs", "main.rs\nsrc/lib.rs"}, {"src/*.rs", "src/lib.rs"},
        {"lib.rs", "(일치 파일 없음)"},   {"*.RS", "(일치 파일 없음)"},       {"**/*.yml", ".github/ci.yml"},
        {"{main,src/lib}.rs", "main.rs\nsrc/lib.rs"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(project.call("glob", {{"pattern", c.pattern}}), ToolOutput::success(c.expected)) << c.pattern;
    const auto bad = project.call("glob", {{"pattern", "[a"}});
    EXPECT_TRUE(bad.is_error);
    // The glob tool words this error differently from grep's glob argument, so the two prefixes
    // are not interchangeable.
    EXPECT_EQ(bad.text.rfind("글롭 오류: ", 0), 0u);
    EXPECT_EQ(project.call("glob", Json::object()), ToolOutput::failure("pattern 누락"));
}

TEST(GlobTool, CapKeepsTheFirstFilesOfTheWalkSorted) {
    test::ToolProject project;
    for (const char* name : {"e.txt", "d.txt", "c.txt", "b.txt", "a.txt"}) project.write(name, "");
    const auto two = project.call("glob", {{"pattern", "*.txt"}, {"max_results", 2}});
    ASSERT_FALSE(two.is_error);
    // One feed means two names, with none after the last.
    EXPECT_EQ(std::count(two.text.begin(), two.text.end(), '\n'), 1);
    // Which two files are kept depends on the walk, so the test checks just their order. Each name
    // is 5 bytes, so the second begins at 6, after the feed.
    EXPECT_LT(two.text.substr(0, 5), two.text.substr(6));
    const auto one = project.call("glob", {{"pattern", "*.txt"}, {"max_results", 0}});
    // The cap of 0 is raised to 1, and the answer is a single 5-byte name with no notice.
    EXPECT_EQ(one.text.size(), 5u);
}

// A repository's file names are outside input: a line feed or carriage return in one is written as "\n" or
// "\r" and bytes that are not UTF-8 as U+FFFD, so a name can never forge a result line of its own, in any
// tool that shows names.
TEST(SearchTools, OddFileNamesNeverMakeResultLinesOfTheirOwn) {
    test::ToolProject project;
    // Written out raw, this name would put "main.rs:1:forged" on a line of its own, looking just
    // like a match in a real file.
    project.write("a\nmain.rs:1:forged", "needle\n");
    project.write("b\rc.txt", "needle\n");
    project.write("d\xff.txt", "needle\n");
    // This file's suffix and its call expression give the astgrep case something to find; the
    // ".txt" files do not appear in its expected result.
    project.write("e\nx.ts", "needle();\n");
    struct Case {
        const char* name;
        std::string tool;
        Json arguments;
        std::string expected;
    } cases[] = {
        {"grep lines", "grep", {{"pattern", "needle"}},
         "# 4 파일, 4 매치\na\\nmain.rs:1:forged:1:needle\nb\\rc.txt:1:needle\nd\xEF\xBF\xBD.txt:1:needle\n"
         "e\\nx.ts:1:needle();\n"},
        {"grep files", "grep", {{"pattern", "needle"}, {"output_mode", "files_with_matches"}},
         "# 4 파일, 4 매치\na\\nmain.rs:1:forged\nb\\rc.txt\nd\xEF\xBF\xBD.txt\ne\\nx.ts\n"},
        {"grep counts", "grep", {{"pattern", "needle"}, {"output_mode", "count"}},
         "# 4 파일, 4 매치\na\\nmain.rs:1:forged:1\nb\\rc.txt:1\nd\xEF\xBF\xBD.txt:1\ne\\nx.ts:1\n"},
        {"glob", "glob", {{"pattern", "*"}}, "a\\nmain.rs:1:forged\nb\\rc.txt\nd\xEF\xBF\xBD.txt\ne\\nx.ts"},
        {"list_dir", "list_dir", Json::object(), "a\\nmain.rs:1:forged\nb\\rc.txt\nd\xEF\xBF\xBD.txt\ne\\nx.ts"},
        {"astgrep", "astgrep", {{"pattern", "needle()"}, {"lang", "typescript"}},
         // The match is the call itself, not the statement around it.
         "1 매치 찾음: needle()\n  e\\nx.ts:\n    1: needle()"},
    };
    // The lines in byte order: grep gives them in the order of the walk.
    const auto sorted_lines = [](const std::string& text) {
        std::vector<std::string> lines;
        std::size_t at = 0;
        while (at < text.size()) {
            // Takes the end of the text as the end of the last line, because some tools close
            // their output with a feed and others do not.
            const std::size_t end = std::min(text.find('\n', at), text.size());
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    for (const Case& c : cases) {
        const ToolOutput out = project.call(c.tool, c.arguments);
        EXPECT_FALSE(out.is_error) << c.name;
        // Both sides are sorted with their headers, so the order of the walk does not matter, but
        // an extra line from an unescaped name would still show.
        EXPECT_EQ(sorted_lines(out.text), sorted_lines(c.expected)) << c.name;
    }
}

TEST(SearchText, ClipLineAndReportedPath) {
    EXPECT_EQ(clip_line_200(std::string(300, 'a')), std::string(200, 'a'));
    // The 3-byte character would end at byte 202, so the whole of it is dropped instead of being
    // split at 200.
    EXPECT_EQ(clip_line_200(std::string(199, 'a') + "한"), std::string(199, 'a'));
    // Spaces at the end of a line are removed even when the line is far below the limit.
    EXPECT_EQ(clip_line_200("abc   "), "abc");
    // The root and the walked path are compared part by part, ignoring "." and doubled slashes.
    // "/p2/a" is not below "/p" and comes back whole, while the root itself gives an empty text.
    const struct {
        const char* root;
        const char* walked;
        const char* reported;
    } paths[] = {
        {"/p", "/p/a/b", "a/b"},
        {"/p/", "/p/a", "a"},
        {"/p", "/p2/a", "/p2/a"},
        {"/p/./x", "/q/a", "/q/a"},
        {"/p/./x", "/p/./x/a", "a"},
        {"/p/./x", "/p/x/a", "a"},
        {".", "./a/b", "a/b"},
        {"/p", "/p//a", "a"},
        {"/p", "/p/a//b", "a/b"},
        {"/p", "/p/./a", "a"},
        {"/p", "/p/a/.", "a"},
        {"/p", "/p", ""},
        {"/p", "/p/", ""},
    };
    for (const auto& p : paths) EXPECT_EQ(reported_path(p.root, p.walked), p.reported) << p.root << " " << p.walked;
}

// The content searches take the turn's stop between files: a search over a large tree stopped part way
// answers that it was stopped, not with what it found before, nor by running on to the end.
TEST(SearchTools, GrepAndAstgrepEndAtTheTurnsStopBetweenFiles) {
    testing_support::TempDir temp;
    const fs::path root = temp.path() / "tree";
    // 30 folders of 100 files make 3000 files without a match, enough that a stop after 400
    // questions still falls well before the end.
    for (int folder = 0; folder < 30; ++folder)
        for (int file = 0; file < 100; ++file)
            testing_support::write_file(root / fmt::format("d{:02}", folder) / fmt::format("f{:03}.c", file),
                                        "int value(void) { return " + std::to_string(file) + "; }\n");
    // The one match sits in a middle folder, so a search that ended early and returned what it had
    // could not pass for a complete one.
    testing_support::write_file(root / "d15" / "needle.c", "void needle(void) { marker_call(1); }\n");
    struct Case {
        const char* tool;
        Json arguments;
    };
    const Case cases[] = {
        {"grep", {{"pattern", "marker_call"}}},
        {"astgrep", {{"pattern", "marker_call($$$)"}, {"lang", "c"}}},
    };
    for (const Case& c : cases) {
        // Unstopped, the search finds the one match deep in the tree.
        BuiltinTools unstopped(root);
        const ToolOutput found = execute_tool(unstopped, c.tool, c.arguments);
        ASSERT_FALSE(found.is_error) << c.tool << ": " << found.text;
        // This shows that the full search does reach the match, so the stopped answers below
        // cannot come from a pattern that finds nothing.
        ASSERT_NE(found.text.find("needle.c"), std::string::npos) << c.tool << ": " << found.text;

        // Stopping at the first question covers a turn already stopped when the search begins; 50
        // and 400 stop it part way.
        for (int stop_at : {1, 50, 400}) {
            int asked = 0;
            // The callback counts its own calls and answers true from call number stop_at on, as a
            // turn once stopped stays stopped. The counter starts again at 0 for each run.
            BuiltinTools tools(root, [&] { return ++asked >= stop_at; });
            const ToolOutput stopped = execute_tool(tools, c.tool, c.arguments);
            // The whole output must be the fixed stop text, so partial matches mixed into it would
            // fail the test.
            EXPECT_EQ(stopped, ToolOutput::failure(std::string(kStoppedCallText))) << c.tool << " stopped at " << stop_at;
            // Once stopped, the search asks no more than a few times on its way out.
            EXPECT_LE(asked, stop_at + 2) << c.tool << " stopped at " << stop_at;
        }
    }
}

}  // namespace
}  // namespace agent
