#pragma once
// Structural search of one source file: the places whose syntax tree has the shape of a code
// pattern written in the same language. In the pattern `$NAME` stands for any single node (the
// same text wherever the name recurs within one match) and `$$$` for any run of sibling nodes.

#include <cstddef>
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
// Keeps nothing between calls; safe to run on several threads at once.
vantorel_core::Result<std::vector<AstMatch>> astgrep_search(std::string_view pattern,
                                                            const TSLanguage* language,
                                                            std::string_view path);

}  // namespace astgrep
