#include "platform/walk/walker.hpp"

#include "base/env.hpp"
#include "base/work_pool.hpp"
#include "platform/walk/ignore_rules.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace platform::walk {
namespace {

using vantorel_core::PoolTask;
using vantorel_core::QueuePlace;
using vantorel_core::WorkPool;

// One ignore file and how to turn a walked path into a path relative to the file's folder:
// `prefix` followed by the walked path without its first `base_length` bytes.
struct RuleFile {
    IgnoreRules rules;
    std::size_t base_length = 0;
    std::string prefix;
};
using RuleRef = std::shared_ptr<const RuleFile>;

// The rules in force for the entries of one folder. Folders without ignore files of their own share
// their parent's scope.
struct Scope {
    std::vector<RuleRef> ignore_chain;  // ".ignore" files, deepest first
    std::vector<RuleRef> git_chain;     // ".gitignore" files up to the repository root, deepest first
    RuleRef exclude;                    // the repository's info/exclude
    bool in_repository = false;
    std::size_t repository_base_length = 0;  // how to make a path relative to the repository root
    std::string repository_prefix;
};
using ScopeRef = std::shared_ptr<const Scope>;

std::optional<std::string> read_whole_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string content;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

bool path_exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

EntryKind kind_from_mode(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISDIR(mode)) return EntryKind::Directory;
    if (S_ISLNK(mode)) return EntryKind::Symlink;
    return EntryKind::Other;
}

std::string join(std::string_view dir, std::string_view name) {
    std::string out(dir);
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

// The ignore files found in one folder, read into rule files.
struct FolderRules {
    bool has_repository_marker = false;
    RuleRef ignore;
    RuleRef gitignore;
    RuleRef exclude;
};

RuleRef load_rules(const std::string& path, std::size_t base_length, const std::string& prefix) {
    auto text = read_whole_file(path);
    if (!text) return nullptr;
    auto rules = IgnoreRules::parse(*text);
    if (rules.empty()) return nullptr;
    return std::make_shared<const RuleFile>(RuleFile{std::move(rules), base_length, prefix});
}

ScopeRef child_scope(const ScopeRef& parent, const FolderRules& found, std::size_t base_length,
                     const std::string& prefix) {
    if (!found.ignore && !found.gitignore && !found.has_repository_marker) return parent;
    auto scope = std::make_shared<Scope>();
    if (found.ignore) scope->ignore_chain.push_back(found.ignore);
    scope->ignore_chain.insert(scope->ignore_chain.end(), parent->ignore_chain.begin(), parent->ignore_chain.end());
    if (found.gitignore) scope->git_chain.push_back(found.gitignore);
    if (found.has_repository_marker) {
        // A repository root: the .gitignore and exclude rules of the folders above stop here.
        scope->exclude = found.exclude;
        scope->in_repository = true;
        scope->repository_base_length = base_length;
        scope->repository_prefix = prefix;
    } else {
        scope->git_chain.insert(scope->git_chain.end(), parent->git_chain.begin(), parent->git_chain.end());
        scope->exclude = parent->exclude;
        scope->in_repository = parent->in_repository;
        scope->repository_base_length = parent->repository_base_length;
        scope->repository_prefix = parent->repository_prefix;
    }
    return scope;
}

std::string trim_ascii(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

std::string lower_ascii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Reads core.excludesFile from one git config file; keeps `value` when the file does not set it.
void read_excludes_setting(const std::string& config_path, const std::optional<std::string>& home,
                           std::optional<std::string>& value) {
    auto text = read_whole_file(config_path);
    if (!text) return;
    std::string section;
    std::string_view rest = *text;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string line = trim_ascii(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            std::size_t close = line.find(']');
            std::string name = trim_ascii(std::string_view(line).substr(1, close == std::string::npos ? std::string::npos : close - 1));
            std::size_t space = name.find_first_of(" \t\"");
            section = lower_ascii(name.substr(0, space));
            continue;
        }
        if (section != "core") continue;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (lower_ascii(trim_ascii(std::string_view(line).substr(0, eq))) != "excludesfile") continue;
        std::string v = trim_ascii(std::string_view(line).substr(eq + 1));
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("~/", 0) == 0 && home) v = join(*home, v.substr(2));
        value = v;
    }
}

// Entries a walk may hold read ahead of its caller. Past this, folders are read as the caller reaches
// them, so a huge tree does not end up in memory.
constexpr std::int64_t kReadAheadEntries = std::int64_t{1} << 18;

struct ListedEntry {
    std::uint32_t name_offset;
    std::uint32_t name_length;
    EntryKind kind;
};

// Set on a folder read ahead that the caller skipped: the reading below it ends.
struct Abandon {
    std::atomic<bool> flag{false};
    std::shared_ptr<const Abandon> parent;  // the nearest folder above that was read ahead

    bool set() const {
        for (const Abandon* at = this; at; at = at->parent.get())
            if (at->flag.load(std::memory_order_relaxed)) return true;
        return false;
    }
};

// What the jobs of one walk share; they may outlive the walk's call, so they own it together.
struct WalkShared {
    WalkOptions options;
    std::size_t start_base_length = 0;
    RuleRef global;
    WorkPool* pool = nullptr;  // none: every folder is read on the caller's thread when reached
    std::atomic<bool> stopped{false};
    std::atomic<std::int64_t> held{0};  // entries read and not yet handed to the caller
};

struct Listing;
using ListingRef = std::shared_ptr<Listing>;

// A subfolder being read on the pool.
struct ReadAhead {
    std::shared_ptr<Abandon> abandon;
    PoolTask<ListingRef> task;
};

// One folder's entries that the hidden and ignore rules let through, in listing order.
struct Listing {
    ~Listing() {
        for (ReadAhead& ahead : subfolders) ahead.task.withdraw();
        shared->held.fetch_sub(static_cast<std::int64_t>(entries.size()), std::memory_order_relaxed);
    }

    std::shared_ptr<WalkShared> shared;
    std::string dir;    // the folder's path
    std::string names;  // the entry names, back to back
    std::vector<ListedEntry> entries;
    ScopeRef scope;     // the rules for the entries and the subfolders
    std::shared_ptr<const Abandon> abandon;
    std::vector<ReadAhead> subfolders;  // one per folder entry, in order, when they are read ahead
};

bool is_ignored(const WalkShared& shared, const Scope& scope, std::string_view path, EntryKind kind) {
    const EntryType type = kind == EntryKind::Directory ? EntryType::Directory : EntryType::File;
    auto match_file = [&](const RuleFile& file) {
        std::string_view tail = path.substr(std::min(file.base_length, path.size()));
        if (file.prefix.empty()) return file.rules.match(tail, type);
        thread_local std::string joined;
        joined.assign(file.prefix);
        joined.append(tail);
        return file.rules.match(joined, type);
    };
    for (const RuleRef& file : scope.ignore_chain) {
        IgnoreMatch m = match_file(*file);
        if (m != IgnoreMatch::None) return m == IgnoreMatch::Ignore;
    }
    if (shared.options.git_rules == GitRulesScope::InsideRepository && !scope.in_repository) return false;
    for (const RuleRef& file : scope.git_chain) {
        IgnoreMatch m = match_file(*file);
        if (m != IgnoreMatch::None) return m == IgnoreMatch::Ignore;
    }
    if (scope.exclude) {
        IgnoreMatch m = match_file(*scope.exclude);
        if (m != IgnoreMatch::None) return m == IgnoreMatch::Ignore;
    }
    if (shared.global) {
        // The global file speaks of paths in the repository, or below the start outside one.
        const std::size_t base = scope.in_repository ? scope.repository_base_length : shared.start_base_length;
        std::string_view tail = path.substr(std::min(base, path.size()));
        if (!scope.in_repository || scope.repository_prefix.empty())
            return shared.global->rules.match(tail, type) == IgnoreMatch::Ignore;
        thread_local std::string joined;
        joined.assign(scope.repository_prefix);
        joined.append(tail);
        return shared.global->rules.match(joined, type) == IgnoreMatch::Ignore;
    }
    return false;
}

// Reads the folder at `dir` with its ignore files and keeps the entries the rules let through;
// none for an unreadable folder.
ListingRef list_folder(const std::shared_ptr<WalkShared>& shared, std::string dir, const ScopeRef& parent,
                       std::shared_ptr<const Abandon> abandon) {
    DIR* handle = ::opendir(dir.c_str());
    if (!handle) return nullptr;
    auto listing = std::make_shared<Listing>();
    listing->shared = shared;
    listing->dir = std::move(dir);
    listing->abandon = std::move(abandon);
    FolderRules found;
    bool has_gitignore = false, has_ignore = false, git_is_dir = false;
    const int dir_fd = ::dirfd(handle);
    while (dirent* d = ::readdir(handle)) {
        const char* name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        EntryKind kind;
        switch (d->d_type) {
            case DT_REG: kind = EntryKind::File; break;
            case DT_DIR: kind = EntryKind::Directory; break;
            case DT_LNK: kind = EntryKind::Symlink; break;
            case DT_UNKNOWN: {
                struct stat st;
                if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                kind = kind_from_mode(st.st_mode);
                break;
            }
            default: kind = EntryKind::Other; break;
        }
        const std::size_t length = std::char_traits<char>::length(name);
        if (name[0] == '.') {
            std::string_view n(name, length);
            if (n == ".gitignore") has_gitignore = true;
            else if (n == ".ignore") has_ignore = true;
            else if (n == ".git") found.has_repository_marker = true, git_is_dir = kind == EntryKind::Directory;
            else if (n == ".jj") found.has_repository_marker = true;
        }
        listing->entries.push_back(ListedEntry{static_cast<std::uint32_t>(listing->names.size()),
                                               static_cast<std::uint32_t>(length), kind});
        listing->names.append(name, length);
    }
    ::closedir(handle);

    const WalkOptions& options = shared->options;
    const std::string& path = listing->dir;
    const bool honour_ignores = options.ignore_files == IgnoreFiles::Honour;
    listing->scope = parent;
    if (honour_ignores) {
        const std::size_t base_length = path.back() == '/' ? path.size() : path.size() + 1;
        if (has_ignore) found.ignore = load_rules(join(path, ".ignore"), base_length, "");
        if (has_gitignore) found.gitignore = load_rules(join(path, ".gitignore"), base_length, "");
        if (git_is_dir) found.exclude = load_rules(join(path, ".git/info/exclude"), base_length, "");
        listing->scope = child_scope(parent, found, base_length, "");
    }
    thread_local std::string entry_path;
    entry_path.assign(path);
    if (entry_path.back() != '/') entry_path += '/';
    const std::size_t name_start = entry_path.size();
    std::size_t kept = 0;
    for (const ListedEntry& listed : listing->entries) {
        const std::string_view name(listing->names.data() + listed.name_offset, listed.name_length);
        if (options.hidden == HiddenEntries::Skip && name[0] == '.') continue;
        if (honour_ignores) {
            entry_path.resize(name_start);
            entry_path += name;
            if (is_ignored(*shared, *listing->scope, entry_path, listed.kind)) continue;
        }
        listing->entries[kept++] = listed;
    }
    listing->entries.resize(kept);
    shared->held.fetch_add(static_cast<std::int64_t>(kept), std::memory_order_relaxed);
    return listing;
}

// Starts reading the listing's subfolders on the pool, unless the walk runs on one thread, has
// ended or holds enough already.
void read_ahead(const std::shared_ptr<WalkShared>& shared, Listing& listing) {
    if (!shared->pool || shared->stopped.load(std::memory_order_relaxed) ||
        shared->held.load(std::memory_order_relaxed) > kReadAheadEntries)
        return;
    std::size_t folders = 0;
    for (const ListedEntry& listed : listing.entries) folders += listed.kind == EntryKind::Directory;
    if (folders == 0) return;
    listing.subfolders.resize(folders);
    // Queued at the front from last to first, so the first subfolder is read first and the
    // reading runs depth first, ahead of the caller.
    std::size_t k = folders;
    for (auto it = listing.entries.rbegin(); it != listing.entries.rend(); ++it) {
        if (it->kind != EntryKind::Directory) continue;
        std::string child = join(listing.dir, std::string_view(listing.names.data() + it->name_offset, it->name_length));
        auto abandon = std::make_shared<Abandon>();
        abandon->parent = listing.abandon;
        ReadAhead& ahead = listing.subfolders[--k];
        ahead.abandon = abandon;
        ahead.task = shared->pool->submit(
            [shared, child = std::move(child), scope = listing.scope, abandon]() -> ListingRef {
                if (shared->stopped.load(std::memory_order_relaxed) || abandon->set()) return nullptr;
                ListingRef sub = list_folder(shared, child, scope, abandon);
                if (sub) read_ahead(shared, *sub);
                return sub;
            },
            QueuePlace::Front);
    }
}

// Hands the entries to the caller in the order of a depth-first walk on one thread, whatever the
// pool read ahead.
class Walk {
public:
    Walk(std::string_view start, const WalkOptions& options, const std::function<WalkControl(const WalkEntry&)>& visit)
        : visit_(visit), shared_(std::make_shared<WalkShared>()) {
        shared_->options = options;
        start_.assign(start);
        while (start_.size() > 1 && start_.back() == '/') start_.pop_back();
    }

    ~Walk() { shared_->stopped.store(true, std::memory_order_relaxed); }

    void run() {
        struct stat st;
        if (start_.empty() || ::stat(start_.c_str(), &st) != 0) return;
        const EntryKind kind = kind_from_mode(st.st_mode);
        WalkEntry entry{start_, {}, start_, 0, kind};
        WalkControl control = visit_(entry);
        if (control != WalkControl::Continue || kind != EntryKind::Directory) return;
        pool_ = vantorel_core::file_pool();
        if (pool_->size() > 1) shared_->pool = pool_.get();
        ScopeRef outer = ancestors_scope();
        path_ = start_;
        shared_->start_base_length = path_.back() == '/' ? path_.size() : path_.size() + 1;
        enter(list_folder(shared_, path_, outer, nullptr), 1);
        loop();
    }

private:
    struct Frame {
        ListingRef listing;
        std::size_t dir_length = 0;  // length of the folder's path in the path buffer
        std::size_t child_depth = 0;
        std::size_t next = 0;
        std::size_t next_folder = 0;  // the next folder entry's index in `subfolders`
    };

    bool honour_ignores() const { return shared_->options.ignore_files == IgnoreFiles::Honour; }

    // The rules of the folders above the start: their repository markers always (a repository may
    // begin above the start), their ignore files when asked for.
    ScopeRef ancestors_scope() {
        const WalkOptions& options = shared_->options;
        ScopeRef scope = std::make_shared<const Scope>();
        if (!honour_ignores()) return scope;
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(start_, ec).lexically_normal();
        if (ec) return scope;
        // "a/." normalises to "a/", whose parent_path() would be "a" itself.
        std::string absolute_text = absolute.string();
        while (absolute_text.size() > 1 && absolute_text.back() == '/') absolute_text.pop_back();
        absolute = absolute_text;
        std::vector<std::filesystem::path> ancestors;
        for (auto p = absolute; p != p.root_path() && p.has_parent_path();) {
            p = p.parent_path();
            ancestors.push_back(p);
        }
        const std::size_t base_length = start_.back() == '/' ? start_.size() : start_.size() + 1;
        for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
            const std::string dir = it->string();
            FolderRules found;
            const std::string git = join(dir, ".git");
            found.has_repository_marker = path_exists(git) || path_exists(join(dir, ".jj"));
            std::string prefix = std::filesystem::path(absolute_text).lexically_relative(*it).string();
            prefix += '/';
            if (options.parent_ignore_files == ParentIgnoreFiles::Read) {
                found.ignore = load_rules(join(dir, ".ignore"), base_length, prefix);
                found.gitignore = load_rules(join(dir, ".gitignore"), base_length, prefix);
                if (found.has_repository_marker && is_directory(git))
                    found.exclude = load_rules(git + "/info/exclude", base_length, prefix);
            }
            scope = child_scope(scope, found, base_length, prefix);
        }
        if (options.global_ignore_file == GlobalIgnoreFile::Read) {
            std::string global = global_excludes_path();
            if (!global.empty()) shared_->global = load_rules(global, 0, "");
        }
        return scope;
    }

    // Makes the folder the current one; an unreadable folder is passed over. A folder read here
    // rather than ahead gets its subfolders read ahead now.
    void enter(ListingRef listing, std::size_t child_depth) {
        if (!listing) return;
        if (listing->subfolders.empty()) read_ahead(shared_, *listing);
        stack_.push_back(Frame{std::move(listing), path_.size(), child_depth});
    }

    void loop() {
        while (!stack_.empty()) {
            Frame& frame = stack_.back();
            Listing& listing = *frame.listing;
            if (frame.next == listing.entries.size()) {
                stack_.pop_back();
                continue;
            }
            const ListedEntry listed = listing.entries[frame.next++];
            ReadAhead ahead;
            if (listed.kind == EntryKind::Directory) {
                if (!listing.subfolders.empty()) ahead = std::move(listing.subfolders[frame.next_folder]);
                ++frame.next_folder;
            }
            const std::string_view name(listing.names.data() + listed.name_offset, listed.name_length);
            path_.resize(frame.dir_length);
            if (path_.back() != '/') path_ += '/';
            const std::size_t name_start = path_.size();
            path_ += name;
            const std::size_t depth = frame.child_depth;
            const std::string_view path_view = path_;
            WalkEntry entry{path_view, path_view.substr(shared_->start_base_length), path_view.substr(name_start),
                            depth, listed.kind};
            const WalkControl control = visit_(entry);
            if (control == WalkControl::Stop) return;
            if (listed.kind != EntryKind::Directory) continue;
            if (control == WalkControl::SkipDirectory) {
                if (ahead.abandon) ahead.abandon->flag.store(true, std::memory_order_relaxed);
                ahead.task.withdraw();
                continue;
            }
            ListingRef child = ahead.task.valid() ? std::move(ahead.task.get())
                                                  : list_folder(shared_, path_, listing.scope, listing.abandon);
            // `frame` and `listing` may move when the child is pushed.
            enter(std::move(child), depth + 1);
        }
    }

    const std::function<WalkControl(const WalkEntry&)>& visit_;
    std::shared_ptr<WalkShared> shared_;
    std::shared_ptr<WorkPool> pool_;
    std::string start_;
    std::string path_;
    std::vector<Frame> stack_;
};

}  // namespace

WalkOptions project_scan_options() {
    return WalkOptions{HiddenEntries::Include, IgnoreFiles::Honour, ParentIgnoreFiles::Skip, GlobalIgnoreFile::Skip,
                       GitRulesScope::InsideRepository};
}

WalkOptions search_tool_options() {
    return WalkOptions{HiddenEntries::Include, IgnoreFiles::Honour, ParentIgnoreFiles::Read, GlobalIgnoreFile::Read,
                       GitRulesScope::Everywhere};
}

WalkOptions structural_search_options() {
    WalkOptions options = search_tool_options();
    options.hidden = HiddenEntries::Skip;
    return options;
}

void walk(std::string_view start, const WalkOptions& options, const std::function<WalkControl(const WalkEntry&)>& visit) {
    Walk(start, options, visit).run();
}

std::string global_excludes_path() {
    const auto home = vantorel_core::env_var("HOME");
    const auto xdg = vantorel_core::env_var("XDG_CONFIG_HOME");
    std::optional<std::string> config_dir;
    if (xdg && !xdg->empty()) config_dir = join(*xdg, "git");
    else if (home) config_dir = join(*home, ".config/git");
    std::optional<std::string> setting;
    if (config_dir) read_excludes_setting(join(*config_dir, "config"), home, setting);
    if (home) read_excludes_setting(join(*home, ".gitconfig"), home, setting);
    if (setting) return *setting;
    if (config_dir) return join(*config_dir, "ignore");
    return {};
}

}  // namespace platform::walk
