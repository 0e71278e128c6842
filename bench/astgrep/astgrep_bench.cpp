// One generated 10,000-line source file per language. `parse/<language>` makes a parser, parses the
// file and releases parser and tree, which is what the search pays for every file; the figure that
// matters is bytes per second on one core (target: at least 2 MB/s). `search/<language>` is the
// whole structural search as the agent's astgrep tool runs it per file: reading, compiling the
// pattern, parsing and walking the tree. Where a language's patterns can only match at the root
// (C, C++, CSS and YAML keep their root node) the pattern is one that fails there, so the whole
// tree is walked.
#include <benchmark/benchmark.h>
#include <fmt/core.h>
#include <tree_sitter/api.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "astgrep/lang.hpp"
#include "astgrep/search.hpp"
#include "testing/temp_dir.hpp"

namespace {

using astgrep::AstLang;

constexpr std::size_t file_lines = 10'000;

struct Language {
    const char* name;
    AstLang lang;
    const char* extension;
    const char* pattern;
    const char* head;  // written once before the blocks
    // One block of typical code; `{0}` is the block number, so names and numbers vary.
    const char* block;
    const char* separator;  // between blocks
    const char* tail;
};

const Language languages[] = {
    {"typescript", AstLang::TypeScript, "ts", "console.log($$$)", "",
     "function handler{0}(req: Request, count: number): number {{\n"
     "  const total = count * {0} + req.size;\n"
     "  if (total > 10) {{\n"
     "    console.log(\"large\", total, `item ${{total}}`);\n"
     "  }}\n"
     "  return total;\n"
     "}}\n\n",
     "", ""},
    {"rust", AstLang::Rust, "rs", "fn $NAME($$$) -> $RET { $$$ }", "",
     "fn compute_{0}(a: i32, b: &[u8]) -> i32 {{\n"
     "    let total = a * {0} + b.len() as i32;\n"
     "    if total > 10 {{\n"
     "        println!(\"large {{}}\", total);\n"
     "    }}\n"
     "    total\n"
     "}}\n\n",
     "", ""},
    {"python", AstLang::Python, "py", "print($$$)", "",
     "def compute_{0}(a, b=None):\n"
     "    total = a * {0} + len(b or [])\n"
     "    if total > 10:\n"
     "        print(\"large\", total, f\"item {{total}}\")\n"
     "    return [x for x in range(total) if x % 2]\n\n",
     "", ""},
    {"go", AstLang::Go, "go", "func $F($$$) $R { $$$ }", "package main\n\nimport \"fmt\"\n\n",
     "func compute{0}(a int, b []byte) int {{\n"
     "\ttotal := a*{0} + len(b)\n"
     "\tif total > 10 {{\n"
     "\t\tfmt.Println(\"large\", total)\n"
     "\t}}\n"
     "\treturn total\n"
     "}}\n\n",
     "", ""},
    {"bash", AstLang::Bash, "sh", "$A | $B", "#!/bin/bash\n",
     "compute_{0}() {{\n"
     "  local total=$(( $1 * {0} + $2 ))\n"
     "  if [ \"$total\" -gt 10 ]; then\n"
     "    echo \"large $total\" | tee -a \"log{0}.txt\"\n"
     "  fi\n"
     "}}\n\n",
     "", ""},
    {"json", AstLang::Json, "json", "[\"a\"]", "[\n",
     "  {{\"id\": {0}, \"name\": \"item{0}\", \"tags\": [\"a\", \"b\"], \"price\": {0}.5,\n"
     "   \"nested\": {{\"ok\": true, \"count\": {0}, \"none\": null}}}}",
     ",\n", "\n]\n"},
    {"ruby", AstLang::Ruby, "rb", "puts $A", "",
     "def compute_{0}(a, b = nil)\n"
     "  total = a * {0} + (b || []).size\n"
     "  if total > 10\n"
     "    puts \"large #{{total}}\"\n"
     "  end\n"
     "  total\n"
     "end\n\n",
     "", ""},
    {"c", AstLang::C, "c", "while ($C) { $$$ }", "#include <stdio.h>\n\n",
     "static int compute_{0}(int a, const char *b) {{\n"
     "    int total = a * {0} + (int)b[0];\n"
     "    if (total > 10) {{\n"
     "        printf(\"large %d\\n\", total);\n"
     "    }}\n"
     "    return total;\n"
     "}}\n\n",
     "", ""},
    {"cpp", AstLang::Cpp, "cpp", "while ($C) { $$$ }", "#include <iostream>\n\n",
     "class Widget{0} : public Base {{\npublic:\n"
     "    int compute(int a, const std::vector<int>& b) const {{\n"
     "        int total = a * {0} + static_cast<int>(b.size());\n"
     "        if (total > 10) {{ std::cout << total << std::endl; }}\n"
     "        return total;\n"
     "    }}\n"
     "}};\n\n",
     "", ""},
    {"css", AstLang::Css, "css", "a { color: $C; }", "",
     ".item-{0} > a:hover, #id{0} {{\n"
     "  color: #a0b0c0;\n"
     "  margin: {0}px 2px calc(100% - 4px);\n"
     "  background: url(\"img{0}.png\") no-repeat;\n"
     "}}\n\n",
     "", ""},
    {"html", AstLang::Html, "html", "<img src=\"$S\">", "<!DOCTYPE html>\n<html>\n<body>\n",
     "<div class=\"row\" id=\"r{0}\">\n"
     "  <a href=\"/items/{0}\">Item {0}</a>\n"
     "  <img src=\"img{0}.png\" alt=\"picture\">\n"
     "  <p>Text for <b>item</b> {0} &amp; more.</p>\n"
     "</div>\n",
     "", "</body>\n</html>\n"},
    {"yaml", AstLang::Yaml, "yaml", "- $A", "",
     "item_{0}:\n"
     "  name: \"Item {0}\"\n"
     "  tags: [a, b, c]\n"
     "  price: {0}.5\n"
     "  enabled: true\n",
     "", ""},
    {"markdown", AstLang::Markdown, "md", "> $Q", "# Generated\n\n",
     "## Section {0}\n\n"
     "Some *emphasis* and `code` for item {0}, with a [link](http://example.invalid/{0}).\n\n"
     "- first point\n"
     "- second point\n\n",
     "", ""},
};

std::size_t count_lines(const std::string& text) {
    std::size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

// Blocks are added until the file holds 10,000 lines; the last block may run a few lines over.
std::string generate(const Language& language) {
    std::string text = language.head;
    std::size_t lines = count_lines(text) + count_lines(language.tail);
    for (std::size_t i = 0; lines < file_lines; ++i) {
        std::string block = (i > 0 ? language.separator : "") + fmt::format(fmt::runtime(language.block), i);
        lines += count_lines(block);
        text += block;
    }
    return text + language.tail;
}

void parse_text(benchmark::State& state, const Language& language, const std::string& text) {
    const TSLanguage* grammar = astgrep::ast_lang_grammar(language.lang);
    for (auto _ : state) {
        TSParser* parser = ts_parser_new();
        ts_parser_set_language(parser, grammar);
        TSTree* tree =
            ts_parser_parse_string(parser, nullptr, text.data(), static_cast<std::uint32_t>(text.size()));
        benchmark::DoNotOptimize(tree);
        ts_tree_delete(tree);
        ts_parser_delete(parser);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void search_file(benchmark::State& state, const Language& language, const std::string& path,
                 std::size_t bytes) {
    const TSLanguage* grammar = astgrep::ast_lang_grammar(language.lang);
    std::size_t matches = 0;
    for (auto _ : state) {
        auto result = astgrep::astgrep_search(language.pattern, grammar, path);
        if (!result) {
            state.SkipWithError(result.error().message.c_str());
            return;
        }
        matches = result->size();
        benchmark::DoNotOptimize(matches);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["matches"] = static_cast<double>(matches);
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    testing_support::TempDir dir;
    for (const Language& language : languages) {
        const std::string text = generate(language);
        const auto path = dir / (std::string("generated.") + language.extension);
        testing_support::write_file(path, text);
        benchmark::RegisterBenchmark(fmt::format("parse/{}", language.name).c_str(), parse_text, language,
                                     text)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(fmt::format("search/{}", language.name).c_str(), search_file, language,
                                     path.string(), text.size())
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
