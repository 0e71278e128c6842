/*
 * Finds rollout files under a folder and returns the most recently modified ones, and reads the
 * start of a text file as valid UTF-8. The listing gathers paths recursively, looks up each
 * modification time once, then sorts and cuts to the requested count. Folders that cannot be
 * opened add nothing instead of failing the call.
 */
#include "vantorel_core/cli/session_files.hpp"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "base/utf8.hpp"
#include "vantorel_core/store/whole_file.hpp"

namespace vantorel_core {

namespace {

bool is_rollout_name(const std::string& name) {
    return is_valid_utf8(name) && name.size() > 7 && name.rfind("rollout-", 0) == 0 &&
           name.compare(name.size() - 6, 6, ".jsonl") == 0;
}

}  // namespace

std::string read_text_file(const std::filesystem::path& path, std::size_t limit) {
    std::string text = read_file_start(path, limit).contents;
    // The byte limit can fall inside a multi-byte character, so the text is cut back to its valid
    // part.
    text.resize(valid_utf8_prefix(text));
    return text;
}

void scan_rollout_files(const std::filesystem::path& folder, std::vector<std::filesystem::path>& found, int depth) {
    // The starting folder is depth 0, so folders down to five levels below it are read.
    if (depth > 5) return;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) return;
    for (const auto& entry : entries) {
        std::error_code status_error;
        // The link itself is examined, so a linked directory is not entered and cannot cause a
        // cycle.
        auto status = entry.symlink_status(status_error);
        if (!status_error && std::filesystem::is_directory(status)) {
            scan_rollout_files(entry.path(), found, depth + 1);
            continue;
        }
        if (is_rollout_name(entry.path().filename().string())) found.push_back(entry.path());
    }
}

std::vector<std::filesystem::path> list_files_sorted(const std::filesystem::path& folder, std::size_t count) {
    std::vector<std::filesystem::path> found;
    scan_rollout_files(folder, found, 0);
    struct Dated {
        std::filesystem::path path;
        std::optional<std::filesystem::file_time_type> modified;
    };
    std::vector<Dated> dated;
    dated.reserve(found.size());
    for (auto& path : found) {
        std::error_code error;
        auto time = std::filesystem::last_write_time(path, error);
        dated.push_back({std::move(path), error ? std::nullopt : std::optional(time)});
    }
    // Newest first, undated files last; ties keep the order of the scan.
    std::stable_sort(dated.begin(), dated.end(), [](const Dated& a, const Dated& b) {
        if (a.modified && b.modified) return *a.modified > *b.modified;
        return a.modified.has_value() && !b.modified.has_value();
    });
    std::vector<std::filesystem::path> out;
    for (std::size_t i = 0; i < dated.size() && i < count; ++i) out.push_back(std::move(dated[i].path));
    return out;
}

}  // namespace vantorel_core
