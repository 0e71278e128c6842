/*
 * Turns the scanned entries into indented text by one forward pass over the path-sorted list. File
 * counts per folder are gathered first from all entries, so a folder's summary also covers files
 * that get no line of their own. Top-level files are written directly, while each top-level folder
 * is rendered recursively and returns the index where the pass resumes. A single line budget is
 * handed down and reduced by what each block used. The finished text is made valid UTF-8 only at
 * the end.
 */
#include "file_tree/project_overview.hpp"

#include <fmt/format.h>

#include "base/utf8.hpp"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace file_tree {
namespace {

// Folder path -> extension label -> number of files anywhere below the folder.
using ExtCounts = std::map<std::string, std::map<std::string, std::size_t>>;

// Folders with more direct children than this list only their subfolders.
constexpr std::size_t max_children_with_files = 30;

// Only the last dot counts: "a.tar.gz" gives ".gz", while "Makefile" and ".env" both give "(no
// ext)".
std::string extension_label(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return "(no ext)";
    return fmt::format(".{}", name.substr(dot + 1));
}

// Each file is counted once for every folder above it: "src/lib/x.c" adds one ".c" to "src" and
// one to "src/lib". A top-level file has no slash and adds nothing.
ExtCounts count_extensions(const FileTree& tree) {
    ExtCounts counts;
    for (const FileEntry& entry : tree.entries) {
        if (entry.is_dir) continue;
        const std::string label = extension_label(entry.name);
        for (std::size_t slash = entry.path.find('/'); slash != std::string::npos; slash = entry.path.find('/', slash + 1))
            ++counts[entry.path.substr(0, slash)][label];
    }
    return counts;
}

std::string folder_summary(const ExtCounts& counts, const std::string& path) {
    auto found = counts.find(path);
    if (found == counts.end()) return {};
    std::vector<std::pair<std::string, std::size_t>> pairs(found->second.begin(), found->second.end());
    // The pairs arrive in label order from the map, and the stable sort keeps that order for equal
    // counts: .c 2, .h 5, .md 2 becomes "5 .h, 2 .c, 2 .md".
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string summary;
    for (const auto& [label, count] : pairs) {
        if (!summary.empty()) summary += ", ";
        summary += fmt::format("{} {}", count, label);
    }
    return summary;
}

std::size_t line_count(const std::string& block) { return static_cast<std::size_t>(std::count(block.begin(), block.end(), '\n')); }

struct Block {
    std::string text;
    std::size_t next_index;
};

// One folder line and, within `budget` lines, its files and subfolder blocks.
Block render_tree_dir(const FileTree& tree, std::size_t index, const ExtCounts& counts, std::size_t budget,
                      std::size_t level) {
    const std::vector<FileEntry>& entries = tree.entries;
    const FileEntry& folder = entries[index];
    const std::string indent(level * 2, ' ');

    std::vector<std::size_t> files;
    std::vector<std::size_t> subfolders;
    std::size_t end = index + 1;
    for (; end < entries.size() && entries[end].depth > level; ++end) {
        // Deeper entries are left to the recursive call for their subfolder.
        if (entries[end].depth != level + 1) continue;
        (entries[end].is_dir ? subfolders : files).push_back(end);
    }

    const std::string summary = folder_summary(counts, folder.path);
    std::string text = summary.empty() ? fmt::format("{}{}/\n", indent, folder.name)
                                       : fmt::format("{}{}/ ({})\n", indent, folder.name, summary);
    std::size_t used = 1;
    // With 25 files and 6 subfolders the files are skipped, but the summary still counts them.
    if (files.size() + subfolders.size() <= max_children_with_files) {
        for (std::size_t file : files) {
            if (used >= budget) break;
            text += fmt::format("{}  {}\n", indent, entries[file].name);
            ++used;
        }
    }
    for (std::size_t sub : subfolders) {
        if (used >= budget) break;
        // Files are served first: with a budget of 10 and three files, the first subfolder gets 6
        // lines.
        Block block = render_tree_dir(tree, sub, counts, budget - used, level + 1);
        used += line_count(block.text);
        text += block.text;
    }
    return {std::move(text), end};
}

}  // namespace

std::string project_overview(const FileTree& tree, std::string_view root, std::size_t max_lines) {
    const ExtCounts counts = count_extensions(tree);
    const std::vector<FileEntry>& entries = tree.entries;
    std::string text = fmt::format("Working directory: {}\n<project-tree>\n", root);
    std::size_t budget = max_lines;
    std::size_t j = 0;
    while (j < entries.size() && budget > 0) {
        const FileEntry& entry = entries[j];
        if (entry.depth != 0) {
            ++j;
        } else if (!entry.is_dir) {
            text += entry.name;
            text += '\n';
            --budget;
            ++j;
        } else {
            Block block = render_tree_dir(tree, j, counts, budget, 0);
            // A name holding a newline can push the count past the budget; the minimum keeps the
            // unsigned value from wrapping.
            budget -= std::min(budget, line_count(block.text));
            text += block.text;
            j = block.next_index;
        }
    }
    // This note, the header and the closing tag are not charged to the budget.
    if (budget == 0 && j < entries.size()) text += "... (truncated)\n";
    text += "</project-tree>";
    // The tree keeps names' real bytes; what the agent reads is text.
    return vantorel_core::to_valid_utf8(text);
}

}  // namespace file_tree
