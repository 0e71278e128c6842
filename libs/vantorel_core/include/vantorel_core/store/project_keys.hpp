#pragma once
// Which project a folder's sessions belong to. A project is its folder: two folders never share sessions,
// whatever their names, and one folder is one project however it is reached. The project text a folder's
// sessions are stored under (its key) is the folder's base name for the first folder known under that name,
// so the sessions stored before this record existed keep loading and keep their ids; every later folder of
// that base name gets its whole real path (links resolved) as its key. Each choice is recorded in
// `sessions/_projects.json` under the session index's lock; a folder recorded before keeps its key. A folder
// moved while the program was closed keeps its project: when a folder newly met has the base name of exactly
// one project none of whose recorded folders exists any more, that project's key moves to it.

#include <filesystem>
#include <string>
#include <string_view>

namespace vantorel_core {

std::filesystem::path project_keys_path();

// The key of the project `folder` is, recorded when it is new (or moved). A folder made of separators only names no
// project: its text comes back as it is, as its base name would.
std::string project_key(std::string_view folder);

// The heading a project shows in the sidebar: a base-name key as it is; a path key by its last two
// components ("y/app"), which tell it apart from the folder that holds the base name.
std::string shown_project_name(std::string_view key);

}  // namespace vantorel_core
