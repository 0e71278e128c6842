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
    {
        // Two windows, or two processes, meeting a new folder of one base name at once: the lock makes one of
        // them the first.
        std::error_code ignored;
        std::filesystem::create_directories(sessions_dir(), ignored);
        const FileLock lock = acquire_file_lock(session_index_lock_path());
        std::vector<KnownFolder> known = load_known_folders();
        if (std::optional<std::string> recorded = recorded_key(known, text)) {
            key = std::move(*recorded);
        } else {
            const bool base_taken = std::any_of(known.begin(), known.end(),
                                                [&](const KnownFolder& entry) { return entry.project == base; });
            key = base_taken ? text : base;
            known.push_back({text, key});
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
