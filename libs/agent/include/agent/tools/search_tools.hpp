#pragma once
// The read-only search tools: grep over file contents and glob over file paths. Both walk the project
// with the search settings of the gitignore-aware walker and see regular files only.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "agent/tools/tools.hpp"

namespace agent {

// The glob tool: "pattern" (required) and "max_results" (default 200, 0 acts as 1); the matching
// relative paths in byte order, or "(일치 파일 없음)".
ToolOutput run_glob_tool(const Json& arguments, const std::filesystem::path& root);

// The grep tool; see the catalog for its arguments. `stop` is asked before each file, and a stopped
// search answers kStoppedCallText.
ToolOutput run_grep_tool(const Json& arguments, const std::filesystem::path& root,
                         const std::function<bool()>& stop = {});

// At most 200 bytes, cut on a character boundary, without trailing white space.
std::string clip_line_200(std::string_view text);

// A walked path shown relative to the root: the root stripped component-wise from its front, or the
// whole path when the root is no prefix of it.
std::string reported_path(std::string_view root, std::string_view walked);
// A reported path as the results show it: bytes that are not UTF-8 as U+FFFD, a line feed as "\n" and a
// carriage return as "\r", so a file's name can never make a result line of its own.
std::string shown_path(std::string reported);

}  // namespace agent
