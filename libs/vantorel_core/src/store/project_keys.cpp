#include "vantorel_core/store/project_keys.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "vantorel_core/store/data_dir.hpp"
#include "vantorel_core/store/file_lock.hpp"
#include "vantorel_core/store/json_file.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/text/diff.hpp"

namespace vantorel_core {

namespace {

struct KnownFolder {
    std::string folder;
    std::string project;
};

// One folder as every caller names it: separators made one, "." and ".." resolved, no separator at its end.
std::string folder_text(std::string_view folder) {
    std::string text = std::filesystem::path(folder).lexically_normal().string();
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
    return text;
}

std::vector<KnownFolder> load_known_folders() {
    std::function<std::vector<KnownFolder>(const Json&)> decode = [](const Json& value) {
        std::vector<KnownFolder> known;
        if (!value.is_array()) throw DecodeError("not an array");
        for (const Json& entry : value) {
            RecordReader record(entry, {"folder", "project"});
            known.push_back({decode_string(record.required("folder")), decode_string(record.required("project"))});
        }
        return known;
    };
    return read_json_file(project_keys_path(), decode).value_or(std::vector<KnownFolder>{});
}

std::optional<std::string> recorded_key(const std::vector<KnownFolder>& known, std::string_view folder) {
    for (const KnownFolder& entry : known)
        if (entry.folder == folder) return entry.project;
    return std::nullopt;
}

// An existing folder as it is on disk, every link on its way resolved; a folder that is not there (or cannot
// be resolved) keeps its text.
std::string real_folder_text(const std::string& text) {
    std::error_code error;
    if (!std::filesystem::is_directory(text, error)) return text;
    const std::filesystem::path real = std::filesystem::canonical(text, error);
    return error ? text : folder_text(real.string());
}

bool key_taken(const std::vector<KnownFolder>& known, std::string_view key) {
    return std::any_of(known.begin(), known.end(), [&](const KnownFolder& entry) { return entry.project == key; });
}

// `wanted` when no project has it; otherwise `wanted` with the first free number behind it. A path key can be
// taken by a project that moved away from that path and kept its key.
std::string free_key(const std::vector<KnownFolder>& known, const std::string& wanted) {
    if (!key_taken(known, wanted)) return wanted;
    for (std::size_t n = 2;; ++n) {
        std::string numbered = wanted + " (" + std::to_string(n) + ")";
        if (!key_taken(known, numbered)) return numbered;
    }
}

// A folder whose state cannot be read (no access on its way) counts as there: only a folder known to be gone
// gives up its project.
bool folder_present(const std::string& folder) {
    std::error_code error;
    const bool there = std::filesystem::exists(folder, error);
    return there || static_cast<bool>(error);
}

// The project a folder newly opened at `real` takes over: the one project of that base name none of whose
// recorded folders exists any more. None when the folder itself is not there, or when more than one project
// could be meant (a guess could hand one project's sessions to another).
std::optional<std::string> project_left_behind(const std::vector<KnownFolder>& known, const std::string& base,
                                               const std::string& real) {
    std::error_code error;
    if (!std::filesystem::is_directory(real, error)) return std::nullopt;
    std::vector<std::string> candidates;
    for (const KnownFolder& entry : known) {
        if (path_basename(entry.folder) != base) continue;
        if (std::find(candidates.begin(), candidates.end(), entry.project) != candidates.end()) continue;
        const bool still_there = std::any_of(known.begin(), known.end(), [&](const KnownFolder& other) {
            return other.project == entry.project && folder_present(other.folder);
        });
        if (!still_there) candidates.push_back(entry.project);
    }
    if (candidates.size() != 1) return std::nullopt;
    return candidates.front();
}

// A folder's key never changes once recorded, so each is read from the file once per data directory.
std::mutex& cache_mutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<std::pair<std::string, std::string>, std::string>& cache() {
    static std::map<std::pair<std::string, std::string>, std::string> keys;
    return keys;
}

}  // namespace

std::filesystem::path project_keys_path() { return sessions_dir() / "_projects.json"; }

std::string project_key(std::string_view folder) {
    const std::string base = path_basename(folder);
    if (base.find_first_not_of("/\\") == std::string::npos) return base;
    const std::string text = folder_text(folder);
    const std::pair<std::string, std::string> cached{data_dir().string(), text};
    {
        std::lock_guard lock(cache_mutex());
        if (const auto found = cache().find(cached); found != cache().end()) return found->second;
    }

    std::string key;
    std::optional<std::string> moved_from;
    {
        // Two windows, or two processes, meeting a new folder of one base name at once: the lock makes one of
        // them the first.
        std::error_code ignored;
        std::filesystem::create_directories(sessions_dir(), ignored);
        const FileLock lock = acquire_file_lock(session_index_lock_path());
        std::vector<KnownFolder> known = load_known_folders();
        const std::string real = real_folder_text(text);
        if (std::optional<std::string> recorded = recorded_key(known, text)) {
            key = std::move(*recorded);
        } else if (std::optional<std::string> through_links = recorded_key(known, real)) {
            key = std::move(*through_links);
        } else {
            if (std::optional<std::string> left = project_left_behind(known, base, real)) {
                // The folder was moved while its old place is gone: its sessions follow it.
                key = std::move(*left);
                moved_from = key;
                std::erase_if(known, [&](const KnownFolder& entry) { return entry.project == key; });
            } else {
                key = key_taken(known, base) ? free_key(known, real) : base;
            }
            known.push_back({real, key});
            Json value = Json::array();
            for (const KnownFolder& entry : known) {
                Json record = Json::object();
                record["folder"] = entry.folder;
                record["project"] = entry.project;
                value.push_back(std::move(record));
            }
            // Without the record the key still holds for this run; the next one asks again.
            if (lock.held()) (void)write_json_atomic(project_keys_path(), value, "prj");
        }
    }
    std::lock_guard lock(cache_mutex());
    // The old place of a moved folder names no project any more: asked again, it is a folder of its own.
    if (moved_from)
        std::erase_if(cache(), [&](const auto& entry) {
            return entry.first.first == cached.first && entry.second == *moved_from;
        });
    cache().emplace(cached, key);
    return key;
}

std::string shown_project_name(std::string_view key) {
    const std::string base = path_basename(key);
    if (base == key) return std::string(key);
    const auto is_separator = [](char c) { return c == '/' || c == '\\'; };
    std::string_view rest = key;
    while (!rest.empty() && is_separator(rest.back())) rest.remove_suffix(1);
    rest.remove_suffix(std::min(base.size(), rest.size()));
    while (!rest.empty() && is_separator(rest.back())) rest.remove_suffix(1);
    if (rest.empty()) return std::string(key);
    return path_basename(rest) + "/" + base;
}

}  // namespace vantorel_core
