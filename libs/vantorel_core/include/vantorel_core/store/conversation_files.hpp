#pragma once
// The first window's conversation files in the data directory ("session.json", the main conversation, and
// "sessions.json", one conversation per pane slot) and the one-time import of the legacy sessions file.

#include <filesystem>
#include <vector>

#include "base/result.hpp"
#include "vantorel_core/store/chat_records.hpp"

namespace vantorel_core {

// "session.json" and "sessions.json" in the data directory.
std::filesystem::path legacy_session_path();
std::filesystem::path legacy_sessions_path();
// "vantorel_sessions.json", written by earlier versions; imported once and deleted.
std::filesystem::path legacy_named_sessions_path();

std::vector<ChatMessage> read_messages_file(const std::filesystem::path& path);
Status write_messages_file(const std::filesystem::path& path, const std::vector<ChatMessage>& messages);
std::vector<std::vector<ChatMessage>> read_panes_file(const std::filesystem::path& path);
Status write_panes_file(const std::filesystem::path& path, const std::vector<std::vector<ChatMessage>>& panes);

// Deletes "vantorel_sessions.json", "sessions.json" and "session.json", ignoring every failure.
void remove_legacy_session_files();
// Imports the legacy sessions file into the session store when no index exists yet, then deletes it.
void migrate_legacy_sessions();

}  // namespace vantorel_core
