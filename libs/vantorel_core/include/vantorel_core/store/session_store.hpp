#pragma once
// Named conversations kept for later: one file of messages per session and one index of every session,
// in the `sessions` folder of the data directory. A session is identified by (project, label).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "vantorel_core/store/chat_records.hpp"

namespace vantorel_core {

std::filesystem::path sessions_dir();
std::filesystem::path session_index_path();
std::filesystem::path session_index_lock_path();
// The session id: SipHash-1-3 (keys 0, 0) of project, 0xFF, label, 0xFF as 16 lower-case hex digits.
std::string session_file_stem(std::string_view project, std::string_view label);
// The folder a project's sessions live in: "/", ":" and "\" become "_"; ".." becomes "_..".
std::string session_project_folder(std::string_view project);
std::filesystem::path session_file_path(std::string_view project, std::string_view id);

std::vector<SessionMeta> load_session_index();
Status save_session_index(const std::vector<SessionMeta>& index);
// Writes the messages file, then updates or appends the index entry under the index lock.
Status save_session(std::string_view project, std::string_view label, const std::vector<ChatMessage>& messages);
std::vector<ChatMessage> load_session_messages(std::string_view project, std::string_view label);
void delete_session(std::string_view project, std::string_view label);

// The first of `candidate(0)`, `candidate(1)`, … that names no session of `project` yet: the index holds no
// entry for it and `in_use` says no open conversation has it. `own`, the label the asking conversation has
// now, is always free to it. Read under the index lock, so a save that is writing the index finishes first;
// every label of a project is chosen here, so two conversations never get one file.
std::string free_session_label(std::string_view project, std::string_view own,
                               const std::function<std::string(std::size_t)>& candidate,
                               const std::function<bool(std::string_view)>& in_use);

}  // namespace vantorel_core
