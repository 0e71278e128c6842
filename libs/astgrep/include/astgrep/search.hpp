#pragma once
// Structural search of one source file: the places whose syntax tree has the shape of a code
// pattern written in the same language. In the pattern `$NAME` stands for any single node (the
// same text wherever the name recurs within one match) and `$$$` for any run of sibling nodes.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

struct TSLanguage;

namespace astgrep {

struct AstMatch {
    std::string file;      // the path exactly as it was passed in
    std::size_t line = 0;  // 1-based line of the matched node's first character
    std::string text;      // that node's first line, trimmed, at most 200 bytes
};

// Searches the file at `path` for `pattern` parsed with `language`. Results are ordered by line,
// at most one per line, and a match inside another match is not reported. Fails with
// "파일 읽기 실패: {path}" (unreadable or not UTF-8), "패턴 파싱 실패: {pattern}",
// "소스 파싱 실패: {path}", or the library's language error for a grammar of an unsupported ABI.
// Safe to run on several threads at once; each thread keeps one parser from call to call.
vantorel_core::Result<std::vector<AstMatch>> astgrep_search(std::string_view pattern,
                                                            const TSLanguage* language,
                                                            std::string_view path);

// What `astgrep_search` gave for one file.
using FileOutcome = vantorel_core::Result<std::vector<AstMatch>>;

// Runs `astgrep_search` over the regular files below `start` (walked with the structural search's
// walk settings: hidden entries skipped, ignore files honoured) that `wanted` picks by their walked
// path. The files are read, parsed and matched on the file pool, a few per thread ahead, and each
// outcome is handed to `take` on the calling thread in walk order; `take` returns false to end
// the search, and the files after that one are not searched. `stop` is asked at every walked entry and
// before each outcome is handed over: once it holds, the search ends as if `take` had ended it (files
// already running ahead finish on the pool, their outcomes dropped).
void astgrep_search_tree(std::string_view pattern, const TSLanguage* language, std::string_view start,
                         const std::function<bool(std::string_view path)>& wanted,
                         const std::function<bool(std::string_view path, FileOutcome& outcome)>& take,
                         const std::function<bool()>& stop = {});

}  // namespace astgrep
