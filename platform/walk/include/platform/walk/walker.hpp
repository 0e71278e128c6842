#pragma once
// A depth-first directory walk that honours ignore files the way git does.
//
// A folder is reported before its contents, the contents in the order the file system lists them
// (no sorting), so a caller's limit cuts in that order. The start itself is the first entry (depth
// 0); a start that is a file yields just that file. Symbolic links are reported and never entered.
// Unreadable folders, entries that vanish and unreadable or malformed ignore files are passed over.
//
// The folders are read, and their ignore rules applied, on the file pool (base/work_pool.hpp) ahead
// of the caller, depth first; the caller still gets every entry on its own thread, in exactly the
// order and with the results of a walk on one thread. A pool of one thread reads each folder on the
// caller's thread when the walk reaches it. Reading ahead stops once a walk holds some 260,000
// entries the caller has not reached, and when the caller stops or skips the folder.
//
// Ignore files: ".ignore" everywhere, ".gitignore" and the repository's "info/exclude" inside a
// repository (a folder holding ".git" or ".jj", or below one). A nested repository does not inherit
// the ".gitignore" or exclude rules of the folders above it. ".ignore" wins over ".gitignore", which
// wins over exclude, which wins over the global excludes file; among files of one kind the deeper
// folder's file wins. An ignored folder is not entered. The start is never ignored.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform::walk {

enum class HiddenEntries { Include, Skip };               // names beginning with '.'
enum class IgnoreFiles { Honour, Disregard };
enum class ParentIgnoreFiles { Read, Skip };              // ignore files of the folders above the start
enum class GlobalIgnoreFile { Read, Skip };               // core.excludesFile, else XDG git/ignore
enum class GitRulesScope { InsideRepository, Everywhere };  // where .gitignore/exclude/global apply

struct WalkOptions {
    HiddenEntries hidden = HiddenEntries::Include;
    IgnoreFiles ignore_files = IgnoreFiles::Honour;
    ParentIgnoreFiles parent_ignore_files = ParentIgnoreFiles::Skip;
    GlobalIgnoreFile global_ignore_file = GlobalIgnoreFile::Skip;
    GitRulesScope git_rules = GitRulesScope::InsideRepository;
};

// The settings the project scan uses, and those of the glob and grep tools (hidden entries
// included) and of the structural search (hidden entries skipped).
WalkOptions project_scan_options();
WalkOptions search_tool_options();
WalkOptions structural_search_options();

enum class EntryKind { File, Directory, Symlink, Other };

struct WalkEntry {
    std::string_view path;           // the start joined with the relative path by '/'
    std::string_view relative_path;  // below the start, '/' between components; empty for the start
    std::string_view name;  // the last component (the start's own path for depth 0)
    std::size_t depth = 0;  // 0 for the start
    EntryKind kind = EntryKind::Other;
};

enum class WalkControl { Continue, SkipDirectory, Stop };

// Calls `visit` for every entry in walk order. The views in the entry stay valid only during the
// call. SkipDirectory on a folder leaves its contents out; Stop ends the walk at once.
void walk(std::string_view start, const WalkOptions& options,
          const std::function<WalkControl(const WalkEntry&)>& visit);

// The user's global git excludes file: core.excludesFile of ~/.gitconfig or the XDG git config,
// else $XDG_CONFIG_HOME/git/ignore, else ~/.config/git/ignore. Empty when none can be named.
std::string global_excludes_path();

}  // namespace platform::walk
