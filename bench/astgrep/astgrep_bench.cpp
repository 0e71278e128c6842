// Parse and whole-search throughput per language, on two inputs each:
//
// - `real`: source files this machine already has (the Python library, the C and C++ headers, the
//   shell scripts in /usr/bin, documentation files under /usr/share, ...), gathered at start-up in
//   path order up to about 1.5 MB per language. That is what users search. `make bench` also unpacks
//   Debian's Ruby, Go and Rust sources (scripts/bench-corpora) into VANTOREL_BENCH_CORPORA, looked
//   at after the machine's own folders. A language with no such files says so on standard error and
//   measures its generated file in their place.
// - `generated`: one generated 10,000-line file per language. It varies little but is the same on
//   every machine, so it catches regressions in the matcher.
//
// `parse/<language>/<input>` makes a parser, parses each file and releases parser and tree, which is
// what the search pays for every file; the figure that matters is bytes per second on one core
// (target: at least 5 MB/s on the real files), printed in decimal units. `search/<language>/<input>`
// is the whole structural search as the agent's astgrep tool runs it per file: reading, compiling
// the pattern, parsing and walking the tree. Where a language's patterns can only match at the root
// (C, C++, CSS and YAML keep their root node) the pattern is one that fails there, so the whole tree
// is walked.
//
// `tree/<language>` is the search over a whole project as the agent's astgrep tool runs it
// (`astgrep_search_tree`): the walk of the bench corpora folder (VANTOREL_BENCH_CORPORA, real Ruby,
// Go and Rust code), reading, parsing and matching the language's files, until some 20 MB are
// searched. Each iteration runs it on a file pool of one thread and then on the default pool (one
// thread per core); `speedup` is the ratio of their throughputs (target: at least 4 on 8
// cores).
//
// `beside ast-grep` runs, when the kernel tree (VANTOREL_BENCH_LINUX) and the `ast-grep` program (from
// npm; `make bench` puts it on PATH) are there, the search over the tree's drivers/net beside
// ast-grep's, each a whole process (`astgrep_bench --search-once <threads> <folder> <pattern>` is
// ours; 0 threads: the default pool), in turn, five times each, and compares the medians of their
// wall times: at most 0.5 of ast-grep's for patterns with words of their own, at most 1.0 for a
// pattern of metavariables only. The medians of their processor times (user and system) are printed
// beside: on a busy machine they say more than the wall times. Both must find the same number of
// matches where the pattern has words.
//
// Run the per-file benchmarks pinned to one core (`taskset -c 3 astgrep_bench`) on a loaded machine.
#include <benchmark/benchmark.h>
#include <fmt/core.h>
#include <tree_sitter/api.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "astgrep/lang.hpp"
#include "astgrep/search.hpp"
#include "../support/bench_targets.hpp"
#include "../support/program_run.hpp"
#include "base/work_pool.hpp"
#include "base/utf8.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/text/text.hpp"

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

// Where a language's real files are looked for. A root may hold `*` in a path component
// ("/usr/lib/python3.*"); `deep` roots are walked with their subfolders.
struct CorpusRoot {
    const char* path;
    bool deep;
};

struct CorpusSource {
    std::vector<CorpusRoot> roots;
    std::vector<std::string_view> extensions;  // without the dot
    bool shell_scripts = false;                // files without extension whose `#!` line names a shell
};

CorpusSource corpus_source(AstLang lang) {
    switch (lang) {
        case AstLang::TypeScript:
            return {{{"/usr/share/javascript", true},
                     {"/usr/share/nodejs", true},
                     {"/usr/lib/node_modules", true}},
                    {"ts", "js", "mjs", "cjs"}};
        case AstLang::Rust:
            return {{{"/usr/share/cargo/registry", true},
                     {"/usr/lib/rustlib/src", true},
                     {"/usr/src/rustc-*/library", true}},
                    {"rs"}};
        case AstLang::Python:
            return {{{"/usr/lib/python3.*", false}, {"/usr/lib/python3.*", true}}, {"py"}};
        case AstLang::Go:
            return {
                {{"/usr/lib/go*/src", true}, {"/usr/share/go-*/src", true}, {"/usr/share/gocode/src", true}},
                {"go"}};
        case AstLang::Bash:
            return {{{"/usr/bin", false}, {"/usr/sbin", false}}, {"sh", "bash"}, true};
        case AstLang::Json:
            return {{{"/usr/share", true}}, {"json"}};
        case AstLang::Ruby:
            return {{{"/usr/lib/ruby", true}, {"/usr/share/ruby", true}}, {"rb"}};
        case AstLang::C:
            // The C library's headers; the subfolders also hold C++ libraries' headers.
            return {{{"/usr/include", false}, {"/usr/include/*-linux-gnu/bits", false}}, {"h"}};
        case AstLang::Cpp:
            return {{{"/usr/include/c++/*/bits", false}, {"/usr/include/c++/*", false}}, {"h", "tcc", ""}};
        case AstLang::Css:
            return {{{"/usr/share", true}}, {"css"}};
        case AstLang::Html:
            return {{{"/usr/share", true}}, {"html", "htm"}};
        case AstLang::Yaml:
            return {{{"/usr/share", true}, {"/etc", true}, {"/usr/lib", true}}, {"yaml", "yml"}};
        case AstLang::Markdown:
            return {{{"/usr/share", true}}, {"md", "markdown"}};
    }
    return {};
}

constexpr std::uintmax_t corpus_budget = 1'500'000;  // bytes per language
constexpr std::uintmax_t largest_file = 1'000'000;
constexpr std::uintmax_t smallest_corpus = 64'000;  // below this a language has no real corpus

namespace fs = std::filesystem;

// `*` matches any run of characters within one path component.
bool wildcard_match(std::string_view pattern, std::string_view name) {
    const std::size_t star = pattern.find('*');
    if (star == std::string_view::npos)
        return pattern == name;
    const std::string_view prefix = pattern.substr(0, star);
    const std::string_view rest = pattern.substr(star + 1);
    if (!name.starts_with(prefix))
        return false;
    for (std::size_t i = prefix.size(); i <= name.size(); ++i) {
        if (wildcard_match(rest, name.substr(i)))
            return true;
    }
    return false;
}

// The existing folders a root names, in path order.
std::vector<fs::path> expand_root(const fs::path& root) {
    std::vector<fs::path> found{root.root_path()};
    for (const fs::path& component : root.relative_path()) {
        const std::string part = component.string();
        std::vector<fs::path> next;
        for (const fs::path& base : found) {
            if (part.find('*') == std::string::npos) {
                next.push_back(base / part);
                continue;
            }
            std::error_code error;
            for (const fs::directory_entry& entry : fs::directory_iterator(base, error)) {
                if (wildcard_match(part, entry.path().filename().string()))
                    next.push_back(entry.path());
            }
        }
        std::sort(next.begin(), next.end());
        found = std::move(next);
    }
    std::erase_if(found, [](const fs::path& path) {
        std::error_code error;
        return !fs::is_directory(path, error);
    });
    return found;
}

bool names_a_shell(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || !line.starts_with("#!"))
        return false;
    std::string_view rest = vantorel_core::trim(std::string_view(line).substr(2));
    std::string_view program = rest.substr(0, rest.find_first_of(" \t"));
    if (program.ends_with("/env")) {
        rest = vantorel_core::trim(rest.substr(program.size()));
        program = rest.substr(0, rest.find_first_of(" \t"));
    }
    const std::string_view name = program.substr(program.rfind('/') + 1);
    return name == "sh" || name == "bash" || name == "dash";
}

bool wanted(const CorpusSource& source, const fs::path& path) {
    std::string extension = path.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    if (std::find(source.extensions.begin(), source.extensions.end(), extension) != source.extensions.end()) {
        // A name without a dot only counts where the language's files have none (the C++ library).
        return !extension.empty() || !source.shell_scripts;
    }
    return source.shell_scripts && extension.empty() && names_a_shell(path);
}

std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return text;
}

// Minified scripts and generated one-line indexes are not what anyone reads.
bool looks_minified(std::string_view text) {
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    return text.size() / lines > 300;
}

struct Input {
    std::vector<std::string> paths;
    std::vector<std::string> texts;
    std::size_t bytes = 0;
    std::string label;
};

// Where the roots are looked for: this machine's own folders, then the folder of unpacked packages
// that `make bench` prepares (VANTOREL_BENCH_CORPORA), which only counts where the machine's own
// files leave the budget unspent.
std::vector<fs::path> corpus_bases() {
    std::vector<fs::path> bases{"/"};
    if (const char* corpora = std::getenv("VANTOREL_BENCH_CORPORA"); corpora != nullptr && *corpora != '\0')
        bases.emplace_back(corpora);
    return bases;
}

// The files of `folder` (with its subfolders when `deep`) the language wants, in path order.
std::vector<fs::path> wanted_files(const CorpusSource& source, const fs::path& folder, bool deep) {
    std::vector<fs::path> found;
    std::error_code error;
    if (deep) {
        for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied,
                                                        error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (!it->is_symlink(error) && it->is_regular_file(error) && wanted(source, it->path()))
                found.push_back(it->path());
        }
    } else {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            if (entry.is_regular_file(error) && wanted(source, entry.path()))
                found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The language's real files: every match under its roots in path order, readable, UTF-8 and not
// minified, until the budget is spent. Empty when they come to less than `smallest_corpus`.
Input find_corpus(AstLang lang) {
    const CorpusSource source = corpus_source(lang);
    std::vector<fs::path> candidates;
    for (const fs::path& base : corpus_bases()) {
        for (const CorpusRoot& root : source.roots) {
            for (const fs::path& folder : expand_root(base / fs::path(root.path).relative_path())) {
                const std::vector<fs::path> found = wanted_files(source, folder, root.deep);
                candidates.insert(candidates.end(), found.begin(), found.end());
            }
        }
    }
    // Roots may overlap (a shallow root and a deep one over the same folder); each file counts once,
    // in the order its root came.
    std::vector<fs::path> seen;
    Input corpus;
    std::vector<std::string> folders;
    for (const fs::path& path : candidates) {
        if (corpus.bytes >= corpus_budget)
            break;
        if (std::find(seen.begin(), seen.end(), path) != seen.end())
            continue;
        seen.push_back(path);
        std::error_code error;
        const std::uintmax_t size = fs::file_size(path, error);
        if (error || size == 0 || size > largest_file)
            continue;
        std::optional<std::string> text = read_file(path);
        if (!text || !vantorel_core::is_valid_utf8(*text) || looks_minified(*text))
            continue;
        corpus.bytes += text->size();
        corpus.paths.push_back(path.string());
        corpus.texts.push_back(std::move(*text));
        const std::string folder = path.parent_path().string();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    if (corpus.bytes < smallest_corpus)
        return {};
    corpus.label =
        fmt::format("{} files from {}{}", corpus.paths.size(), folders.front(),
                    folders.size() > 1 ? fmt::format(" and {} more folders", folders.size() - 1) : "");
    return corpus;
}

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

// The inputs of one language. The real files are gathered the first time a benchmark of the
// language runs (before its timing starts), so a filtered run walks only the folders it needs.
class Inputs {
  public:
    Inputs(const Language& language, const testing_support::TempDir& dir) : language_(language) {
        const std::string text = generate(language);
        const auto path = dir / (std::string("generated.") + language.extension);
        testing_support::write_file(path, text);
        generated_ = {{path.string()}, {text}, text.size(), "generated file"};
    }

    const Input& get(bool real) {
        if (!real)
            return generated_;
        if (!real_) {
            real_ = find_corpus(language_.lang);
            if (real_->paths.empty()) {
                std::fprintf(stderr,
                             "%s: no real files on this machine; `real` measures the generated file\n",
                             language_.name);
                real_ = generated_;
                real_->label = "no real files here: generated file";
            }
        }
        return *real_;
    }

  private:
    const Language& language_;
    Input generated_;
    std::optional<Input> real_;
};

// Bytes per second in decimal units, so "5M/s" reads as the 5 MB/s target (the library's own
// bytes_per_second counts in units of 1024).
void set_throughput(benchmark::State& state, const Input& input) {
    state.counters["bytes_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(input.bytes),
                           benchmark::Counter::kIsRate, benchmark::Counter::OneK::kIs1000);
}

void parse_texts(benchmark::State& state, const Language& language, Inputs* inputs, bool real) {
    const Input& input = inputs->get(real);
    const TSLanguage* grammar = astgrep::ast_lang_grammar(language.lang);
    for (auto _ : state) {
        for (const std::string& text : input.texts) {
            TSParser* parser = ts_parser_new();
            ts_parser_set_language(parser, grammar);
            TSTree* tree =
                ts_parser_parse_string(parser, nullptr, text.data(), static_cast<std::uint32_t>(text.size()));
            benchmark::DoNotOptimize(tree);
            ts_tree_delete(tree);
            ts_parser_delete(parser);
        }
    }
    set_throughput(state, input);
    state.SetLabel(input.label);
}

void search_files(benchmark::State& state, const Language& language, Inputs* inputs, bool real) {
    const Input& input = inputs->get(real);
    const TSLanguage* grammar = astgrep::ast_lang_grammar(language.lang);
    std::size_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (const std::string& path : input.paths) {
            auto result = astgrep::astgrep_search(language.pattern, grammar, path);
            if (!result) {
                state.SkipWithError(result.error().message.c_str());
                return;
            }
            matches += result->size();
        }
        benchmark::DoNotOptimize(matches);
    }
    set_throughput(state, input);
    state.counters["matches"] = static_cast<double>(matches);
    state.counters["files"] = static_cast<double>(input.paths.size());
    state.SetLabel(input.label);
}

constexpr std::uintmax_t tree_budget = 20'000'000;  // bytes searched per run of `tree/<language>`

struct TreeRun {
    double seconds = 0;
    std::uintmax_t bytes = 0;
    std::size_t files = 0;
    std::size_t matches = 0;
};

TreeRun search_tree_once(const Language& language, const fs::path& root, std::size_t threads) {
    vantorel_core::set_file_pool_size(threads);
    const TSLanguage* grammar = astgrep::ast_lang_grammar(language.lang);
    TreeRun run;
    const auto wanted = [&](std::string_view path) {
        const std::string_view name = path.substr(path.rfind('/') + 1);
        const std::size_t dot = name.rfind('.');
        return dot != std::string_view::npos && dot > 0 && astgrep::ast_lang_from_ext(name.substr(dot + 1)) == language.lang;
    };
    const auto start = std::chrono::steady_clock::now();
    astgrep::astgrep_search_tree(language.pattern, grammar, root.string(), wanted,
                                 [&](std::string_view path, astgrep::FileOutcome& outcome) {
                                     std::error_code error;
                                     run.bytes += fs::file_size(fs::path(path), error);
                                     ++run.files;
                                     if (outcome)
                                         run.matches += outcome->size();
                                     return run.bytes < tree_budget;
                                 });
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    vantorel_core::set_file_pool_size(0);
    return run;
}

void search_tree(benchmark::State& state, const Language& language, const fs::path& root) {
    double one_thread_seconds = 0;
    double pool_seconds = 0;
    TreeRun last;
    for (auto _ : state) {
        const TreeRun one = search_tree_once(language, root, 1);
        last = search_tree_once(language, root, 0);
        if (one.files != last.files || one.matches != last.matches) {
            state.SkipWithError("one thread and the pool searched different files");
            return;
        }
        one_thread_seconds += one.seconds;
        pool_seconds += last.seconds;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["one_thread_MBps"] = static_cast<double>(last.bytes) * runs / one_thread_seconds / 1e6;
    state.counters["pool_MBps"] = static_cast<double>(last.bytes) * runs / pool_seconds / 1e6;
    state.counters["speedup"] = one_thread_seconds / pool_seconds;
    state.counters["threads"] = static_cast<double>(vantorel_core::default_file_pool_size());
    state.counters["files"] = static_cast<double>(last.files);
    state.counters["matches"] = static_cast<double>(last.matches);
}

// Beside ast-grep on a real tree.
struct PeerPattern {
    const char* pattern;
    bool has_words;  // matches counted alike by both; targets 0.5 (with words) or 1.0
};

const PeerPattern kPeerPatterns[] = {
    {"kmemdup($A, $B, GFP_ATOMIC)", true},
    {"memcpy($A, $B, ETH_ALEN)", true},
    {"spin_lock_irqsave($L, $F)", true},
    {"$A = $B << $C", false},
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The search as the agent's astgrep tool runs it over `root` for C files; the number of matches.
std::size_t our_search(const fs::path& root, const char* pattern) {
    std::size_t matches = 0;
    const auto wanted = [](std::string_view path) {
        const std::size_t dot = path.rfind('.');
        return dot != std::string_view::npos && astgrep::ast_lang_from_ext(path.substr(dot + 1)) == AstLang::C;
    };
    astgrep::astgrep_search_tree(pattern, astgrep::ast_lang_grammar(AstLang::C), root.string(), wanted,
                                 [&](std::string_view, astgrep::FileOutcome& outcome) {
                                     if (outcome) matches += outcome->size();
                                     return true;
                                 });
    return matches;
}

// This program's own file, for runs of the search in a process of its own.
const std::string& this_program() {
    static const std::string path = fs::read_symlink("/proc/self/exe").string();
    return path;
}

// The search in a process of its own (`--search-once`), as ast-grep runs in one: both pay for
// starting, and both are measured by the same clock and the same processor-time count.
bench_support::ProgramRun time_our_process(const fs::path& root, const char* pattern) {
    return bench_support::time_program({this_program(), "--search-once", "0", root.string(), pattern},
                                       bench_support::null_output());
}

std::vector<std::string> peer_args(const fs::path& root, const char* pattern) {
    return {"ast-grep", "run", "--pattern", pattern, "--lang", "c", "--json=stream", root.string()};
}

// ast-grep's number of matches over `root` (one JSON line each); none when it failed (it also fails
// when it finds nothing: every pattern here has matches in the tree).
std::optional<std::size_t> peer_matches(const fs::path& root, const char* pattern) {
    const fs::path output = fs::temp_directory_path() / ("vantorel-astgrep-bench-" + std::to_string(::getpid()));
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool ran = bench_support::run_program(peer_args(root, pattern), fd);
    ::close(fd);
    std::ifstream in(output);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) lines += !line.empty();
    fs::remove(output);
    if (!ran) return std::nullopt;
    return lines;
}

// False when a target is missed; true (with a note) when the tree or ast-grep is not there.
bool compare_beside_ast_grep() {
    const char* linux_folder = std::getenv("VANTOREL_BENCH_LINUX");
    const fs::path root = linux_folder == nullptr ? fs::path() : fs::path(linux_folder) / "tree" / "drivers" / "net";
    if (root.empty() || !fs::is_directory(root)) {
        std::printf("no kernel tree (VANTOREL_BENCH_LINUX): the comparison beside ast-grep is skipped\n");
        return true;
    }
    if (!bench_support::run_program({"ast-grep", "--version"}, bench_support::null_output())) {
        std::printf("no ast-grep on PATH: the comparison beside ast-grep is skipped\n");
        return true;
    }
    bool met = true;
    std::printf("%-32s %17s %17s %8s %8s %s\n", "pattern (drivers/net)", "ours wall/cpu (s)", "ast-grep wall/cpu",
                "wall", "cpu", "matches");
    for (const PeerPattern& peer : kPeerPatterns) {
        const std::size_t ours_found = our_search(root, peer.pattern);  // also warms the page cache
        const std::optional<std::size_t> theirs_found = peer_matches(root, peer.pattern);
        if (!theirs_found) {
            std::printf("ast-grep failed on %s\n", peer.pattern);
            return false;
        }
        // In turn, so that other work on the machine slows both alike.
        std::vector<double> ours_wall, ours_cpu, theirs_wall, theirs_cpu;
        for (int run = 0; run < 5; ++run) {
            const bench_support::ProgramRun ours = time_our_process(root, peer.pattern);
            const bench_support::ProgramRun theirs =
                bench_support::time_program(peer_args(root, peer.pattern), bench_support::null_output());
            ours_wall.push_back(ours.wall_seconds);
            ours_cpu.push_back(ours.cpu_seconds);
            theirs_wall.push_back(theirs.wall_seconds);
            theirs_cpu.push_back(theirs.cpu_seconds);
        }
        const double ratio = median(ours_wall) / median(theirs_wall);
        std::printf("%-32s %8.3f/%8.3f %8.3f/%8.3f %8.2f %8.2f %zu / %zu\n", peer.pattern, median(ours_wall),
                    median(ours_cpu), median(theirs_wall), median(theirs_cpu), ratio,
                    median(ours_cpu) / median(theirs_cpu), ours_found, *theirs_found);
        std::fflush(stdout);
        if (peer.has_words && ours_found != *theirs_found) {
            std::printf("TARGET MISSED: %s: %zu matches where ast-grep finds %zu\n", peer.pattern, ours_found,
                        *theirs_found);
            met = false;
        }
        met = bench_support::report_target(fmt::format("beside ast-grep, {}", peer.pattern), ratio,
                                           bench_support::Better::Lower, peer.has_words ? 0.5 : 1.0) &&
              met;
    }
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[1]) == "--search-once") {
        vantorel_core::set_file_pool_size(std::stoul(argv[2]));
        std::printf("%zu matches\n", our_search(argv[3], argv[4]));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const testing_support::TempDir dir;
    std::vector<std::unique_ptr<Inputs>> inputs;
    for (const Language& language : languages) {
        inputs.push_back(std::make_unique<Inputs>(language, dir));
        for (const bool real : {true, false}) {
            const char* kind = real ? "real" : "generated";
            benchmark::RegisterBenchmark(fmt::format("parse/{}/{}", language.name, kind).c_str(), parse_texts,
                                         language, inputs.back().get(), real)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(fmt::format("search/{}/{}", language.name, kind).c_str(),
                                         search_files, language, inputs.back().get(), real)
                ->Unit(benchmark::kMillisecond);
        }
    }
    if (const char* corpora = std::getenv("VANTOREL_BENCH_CORPORA"); corpora != nullptr && *corpora != '\0') {
        for (const Language& language : languages) {
            if (language.lang != AstLang::Go && language.lang != AstLang::Rust && language.lang != AstLang::Ruby)
                continue;
            benchmark::RegisterBenchmark(fmt::format("tree/{}", language.name).c_str(), search_tree, language,
                                         fs::path(corpora))
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        }
    } else {
        std::fprintf(stderr, "VANTOREL_BENCH_CORPORA is not set: no tree/<language> benchmarks\n");
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return compare_beside_ast_grep() ? 0 : 1;
}
