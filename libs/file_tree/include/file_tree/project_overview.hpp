#pragma once
// The outline of the project that goes into the built-in agent's system prompt: an indented tree
// of the scanned entries, each folder line summarising the file types below it, within a budget of
// lines.

#include "file_tree/file_tree.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace file_tree {

// The budget the prompt submission passes.
constexpr std::size_t overview_line_budget = 300;

// "Working directory: {root}\n<project-tree>\n" + the tree lines + "</project-tree>"; reads nothing
// from disk.
std::string project_overview(const FileTree& tree, std::string_view root, std::size_t max_lines);

}  // namespace file_tree
