/*
 * Reads and writes message lists and per-pane message lists as JSON files, and moves the older
 * single file of named sessions into one file per session plus an index. The reading and writing
 * functions pair the chat record converters with the shared JSON file helpers, so writes go
 * through a temporary file and a rename. The migration runs under the session index lock and does
 * nothing once its old file is gone.
 */
#include "vantorel_core/store/conversation_files.hpp"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "vantorel_core/store/clock.hpp"
#include "vantorel_core/store/data_dir.hpp"
#include "vantorel_core/store/file_lock.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel_core {

std::filesystem::path legacy_session_path() { return data_dir() / "session.json"; }

std::filesystem::path legacy_sessions_path() { return legacy_session_path().replace_filename("sessions.json"); }

std::filesystem::path legacy_named_sessions_path() { return data_dir() / "vantorel_sessions.json"; }

std::vector<ChatMessage> read_messages_file(const std::filesystem::path& path) {
    std::function<std::vector<ChatMessage>(const Json&)> decode = decode_chat_messages;
    // No value from read_json_file becomes an empty list, so a caller cannot tell that case from a
    // file holding an empty list.
    return read_json_file(path, decode).value_or(std::vector<ChatMessage>{});
}

Status write_messages_file(const std::filesystem::path& path, const std::vector<ChatMessage>& messages) {
    return write_json_atomic(path, chat_messages_to_json(messages));
}

std::vector<std::vector<ChatMessage>> read_panes_file(const std::filesystem::path& path) {
    std::function<std::vector<std::vector<ChatMessage>>(const Json&)> decode = [](const Json& value) {
        return decode_array<std::vector<ChatMessage>>(value, decode_chat_messages);
    };
    return read_json_file(path, decode).value_or(std::vector<std::vector<ChatMessage>>{});
}

Status write_panes_file(const std::filesystem::path& path, const std::vector<std::vector<ChatMessage>>& panes) {
    Json value = Json::array();
    for (const auto& messages : panes) value.push_back(chat_messages_to_json(messages));
    // The tag goes into the temporary file's name: for sessions.json, process 42 and counter 0 it
    // is sessions.42.0.panes.tmp.
    return write_json_atomic(path, value, "panes");
}

// Each removal stands alone: an error on one file is dropped and the others are still tried.
void remove_legacy_session_files() {
    std::error_code ignored;
    std::filesystem::remove(legacy_named_sessions_path(), ignored);
    std::filesystem::remove(legacy_sessions_path(), ignored);
    std::filesystem::remove(legacy_session_path(), ignored);
}

namespace {

// Follows links, and any failure of stat counts as not there, so a link that leads nowhere does
// too.
bool metadata_readable(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

void migrate_legacy_sessions() {
    const std::filesystem::path legacy = legacy_named_sessions_path();
    if (!metadata_readable(legacy)) return;  // the usual path: a single existence check

    // Held from here to the index write, so a concurrent save_session's new entry is never replaced.
    FileLock lock = acquire_file_lock(session_index_lock_path());
    if (!lock.held()) return;  // tried again at the next start
    std::error_code error;
    // Checked under the lock: an existing index means the per-session store is already in use, and
    // building a new one from the old file would replace its entries. The old file is therefore
    // deleted unread.
    if (metadata_readable(session_index_path())) {
        std::filesystem::remove(legacy, error);
        return;
    }
    std::ifstream in(legacy, std::ios::binary);
    if (!in) return;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return;
    in.close();
    std::optional<Json> value = parse_json_strict(text.str());
    if (!value) return;
    std::vector<NamedSession> sessions;
    // The whole file is decoded before anything is written. One bad session ends the migration
    // here with the old file still in place and no index made.
    try {
        sessions = decode_array<NamedSession>(*value, decode_named_session);
    } catch (const DecodeError&) {
        return;
    } catch (const Json::exception&) {
        return;
    }

    std::filesystem::create_directories(sessions_dir(), error);
    // The old records carry no times, so all migrated sessions share this one as updated_at.
    const std::uint64_t now = now_millis();
    std::vector<SessionMeta> index;
    for (const NamedSession& session : sessions) {
        // The stem both names the session's file and is stored as uuid in the index, which ties
        // the entry to that file.
        const std::string id = session_file_stem(session.project, session.label);
        const std::filesystem::path path = session_file_path(session.project, id);
        std::filesystem::create_directories(path.parent_path(), error);
        (void)write_messages_file(path, session.messages);
        // Appending keeps the old file's order, which counts: add_stored_session_labels takes
        // later entries of a project as newer.
        index.push_back({session.project, session.label, id, session.messages.size(), now});
    }
    (void)save_session_index(index);
    std::filesystem::remove(legacy, error);
}

}  // namespace vantorel_core
