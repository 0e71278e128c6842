/*
 * Keeps each conversation in a messages file of its own and lists the conversations in one shared
 * JSON index. The pair of project and label is the identity throughout: it is hashed into the
 * file's stem, and index rows are matched on the same two values. Saving and deleting both touch
 * the messages file first and then read, change and rewrite the index under the index lock. The
 * functions that load and save the index take no lock themselves, so a caller that changes it must
 * hold the lock across both calls.
 */
#include "vantorel_core/store/session_store.hpp"

#include <fmt/format.h>

#include "vantorel_core/store/clock.hpp"
#include "vantorel_core/store/conversation_files.hpp"
#include "vantorel_core/store/data_dir.hpp"
#include "vantorel_core/store/file_lock.hpp"
#include "vantorel_core/store/file_lock_try.hpp"
#include "vantorel_core/text/siphash.hpp"

namespace vantorel_core {

std::filesystem::path sessions_dir() { return data_dir() / "sessions"; }
std::filesystem::path session_index_path() { return sessions_dir() / "_index.json"; }
std::filesystem::path session_index_lock_path() { return sessions_dir() / "_index.lock"; }

// The stem must come out the same in every run, because loading and deleting compute it again
// instead of looking up the stored id. The 0xFF byte, which UTF-8 text never contains, closes each
// part, so "ab" with "c" and "a" with "bc" hash different bytes.
std::string session_file_stem(std::string_view project, std::string_view label) {
    std::string key;
    key.reserve(project.size() + label.size() + 2);
    key.append(project);
    key += '\xFF';
    key.append(label);
    key += '\xFF';
    return fmt::format("{:016x}", siphash13(0, 0, key));
}

// "C:\work\app" becomes "C__work_app". Different projects can share a folder, as "a/b" and "a:b"
// both give "a_b"; their files stay apart because the stem hashes the unchanged project text.
std::string session_project_folder(std::string_view project) {
    // ".." as a folder name would put the project's files in the data directory itself.
    if (project == "..") return "_..";
    std::string folder(project);
    for (char& c : folder)
        if (c == '/' || c == ':' || c == '\\') c = '_';
    return folder;
}

// With an empty project the file lies directly in the sessions folder.
std::filesystem::path session_file_path(std::string_view project, std::string_view id) {
    std::filesystem::path path = sessions_dir();
    if (!project.empty()) path /= session_project_folder(project);
    return path / (std::string(id) + ".json");
}

std::vector<SessionMeta> load_session_index() {
    std::function<std::vector<SessionMeta>(const Json&)> decode = [](const Json& value) {
        return decode_array<SessionMeta>(value, decode_session_meta);
    };
    return read_json_file(session_index_path(), decode).value_or(std::vector<SessionMeta>{});
}

// This replaces the whole index, so pass the complete list, not just the changed rows.
Status save_session_index(const std::vector<SessionMeta>& index) {
    Json value = Json::array();
    for (const SessionMeta& meta : index) value.push_back(session_meta_to_json(meta));
    return write_json_atomic(session_index_path(), value, "idx");
}

Status save_session(std::string_view project, std::string_view label, const std::vector<ChatMessage>& messages) {
    std::error_code error;
    std::filesystem::create_directories(sessions_dir(), error);
    if (error) return Error{"create " + sessions_dir().string() + ": " + error.message()};
    const std::string id = session_file_stem(project, label);
    const std::filesystem::path path = session_file_path(project, id);
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return Error{"create " + path.parent_path().string() + ": " + error.message()};
    // The messages go first, so a failed write returns before the index is touched.
    if (Status written = write_messages_file(path, messages); !written) return written;

    FileLock lock = acquire_file_lock(session_index_lock_path());
    if (!lock.held()) return lock_not_taken(lock);
    std::vector<SessionMeta> index = load_session_index();
    const std::uint64_t now = now_millis();
    bool found = false;
    // The id needs no update here, since it derives from the same pair that matched.
    for (SessionMeta& meta : index) {
        if (meta.project == project && meta.label == label) {
            meta.msg_count = messages.size();
            meta.updated_at = now;
            found = true;
            break;
        }
    }
    if (!found) index.push_back({std::string(project), std::string(label), id, messages.size(), now});
    return save_session_index(index);
}

std::vector<ChatMessage> load_session_messages(std::string_view project, std::string_view label) {
    return read_messages_file(session_file_path(project, session_file_stem(project, label)));
}

void delete_session(std::string_view project, std::string_view label) {
    std::error_code ignored;
    std::filesystem::remove(session_file_path(project, session_file_stem(project, label)), ignored);
    FileLock lock = acquire_file_lock(session_index_lock_path());
    if (!lock.held()) return;
    std::vector<SessionMeta> index = load_session_index();
    std::erase_if(index, [&](const SessionMeta& meta) { return meta.project == project && meta.label == label; });
    (void)save_session_index(index);
}

// Tries candidate(0), candidate(1) and so on. If "Chat" is stored for this project and the next
// candidate is "Chat 2", the second is returned unless it is in use. The session's own label is
// accepted even though it is stored. The loop has no limit, so `candidate` must eventually give a
// free label; `in_use` may be empty.
std::string free_session_label(std::string_view project, std::string_view own,
                               const std::function<std::string(std::size_t)>& candidate,
                               const std::function<bool(std::string_view)>& in_use) {
    // Without the lock (another process holding it past the wait) the index is still read whole, as every
    // write of it replaces the file at once; the choice is then only as fresh as that read.
    // Nothing stored yet: there is no index to read, and no folder is made just to choose a name.
    std::error_code missing;
    const bool indexed = std::filesystem::exists(session_index_path(), missing);
    const FileLock lock = indexed ? acquire_file_lock(session_index_lock_path()) : FileLock();
    const std::vector<SessionMeta> index = indexed ? load_session_index() : std::vector<SessionMeta>{};
    const auto stored = [&](std::string_view label) {
        for (const SessionMeta& meta : index)
            if (meta.project == project && meta.label == label) return true;
        return false;
    };
    for (std::size_t attempt = 0;; ++attempt) {
        std::string label = candidate(attempt);
        if (label == own || (!stored(label) && !(in_use && in_use(label)))) return label;
    }
}

}  // namespace vantorel_core
