#include "platform/walk/walker.hpp"

#include "base/env.hpp"
#include "platform/walk/ignore_rules.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace platform::walk {
namespace {

// One ignore file and how to turn a walked path into a path relative to the file's folder:
// `prefix` followed by the walked path without its first `base_length` bytes.
struct RuleFile {
    IgnoreRules rules;
    std::size_t base_length = 0;
    std::string prefix;
};

// The rules in force for the entries of one folder.
struct Scope {
    std::vector<const RuleFile*> ignore_chain;  // ".ignore" files, deepest first
    std::vector<const RuleFile*> git_chain;     // ".gitignore" files up to the repository root, deepest first
    const RuleFile* exclude = nullptr;          // the repository's info/exclude
    bool in_repository = false;
    std::size_t repository_base_length = 0;     // how to make a path relative to the repository root
    std::string repository_prefix;
};

struct ListedEntry {
    std::uint32_t name_offset;
    std::uint32_t name_length;
    EntryKind kind;
};

struct Frame {
    std::size_t dir_length = 0;    // length of the folder's path in the path buffer
    std::size_t child_depth = 0;
    std::string names;             // the folder's entry names, back to back
    std::vector<ListedEntry> entries;
    std::size_t next = 0;
    Scope scope;
    std::vector<std::unique_ptr<RuleFile>> owned_rules;
};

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
    std::unique_ptr<RuleFile> ignore;
    std::unique_ptr<RuleFile> gitignore;
    std::unique_ptr<RuleFile> exclude;
};

std::unique_ptr<RuleFile> load_rules(const std::string& path, std::size_t base_length, const std::string& prefix) {
    auto text = read_whole_file(path);
    if (!text) return nullptr;
    auto rules = IgnoreRules::parse(*text);
    if (rules.empty()) return nullptr;
    return std::make_unique<RuleFile>(RuleFile{std::move(rules), base_length, prefix});
}

Scope child_scope(const Scope& parent, FolderRules& found, std::size_t base_length, const std::string& prefix,
                  std::vector<std::unique_ptr<RuleFile>>& owner) {
    Scope scope;
    if (found.ignore) scope.ignore_chain.push_back(found.ignore.get());
    scope.ignore_chain.insert(scope.ignore_chain.end(), parent.ignore_chain.begin(), parent.ignore_chain.end());
    if (found.gitignore) scope.git_chain.push_back(found.gitignore.get());
    if (found.has_repository_marker) {
        // A repository root: the .gitignore and exclude rules of the folders above stop here.
        scope.exclude = found.exclude.get();
        scope.in_repository = true;
        scope.repository_base_length = base_length;
        scope.repository_prefix = prefix;
    } else {
        scope.git_chain.insert(scope.git_chain.end(), parent.git_chain.begin(), parent.git_chain.end());
        scope.exclude = parent.exclude;
        scope.in_repository = parent.in_repository;
        scope.repository_base_length = parent.repository_base_length;
        scope.repository_prefix = parent.repository_prefix;
    }
    for (auto* slot : {&found.ignore, &found.gitignore, &found.exclude})
        if (*slot) owner.push_back(std::move(*slot));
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

class Walk {
public:
    Walk(std::string_view start, const WalkOptions& options, const std::function<WalkControl(const WalkEntry&)>& visit)
        : options_(options), visit_(visit) {
        start_.assign(start);
        while (start_.size() > 1 && start_.back() == '/') start_.pop_back();
    }

    void run() {
        struct stat st;
        if (start_.empty() || ::stat(start_.c_str(), &st) != 0) return;
        const EntryKind kind = kind_from_mode(st.st_mode);
        WalkEntry entry{start_, {}, start_, 0, kind};
        WalkControl control = visit_(entry);
        if (control != WalkControl::Continue || kind != EntryKind::Directory) return;
        Scope outer = ancestors_scope();
        path_ = start_;
        start_base_length_ = path_.back() == '/' ? path_.size() : path_.size() + 1;
        push_frame(outer, 1);
        loop();
    }

private:
    bool honour_ignores() const { return options_.ignore_files == IgnoreFiles::Honour; }

    // The rules of the folders above the start: their repository markers always (a repository may
    // begin above the start), their ignore files when asked for.
    Scope ancestors_scope() {
        Scope scope;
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
            if (options_.parent_ignore_files == ParentIgnoreFiles::Read) {
                found.ignore = load_rules(join(dir, ".ignore"), base_length, prefix);
                found.gitignore = load_rules(join(dir, ".gitignore"), base_length, prefix);
                if (found.has_repository_marker && is_directory(git))
                    found.exclude = load_rules(git + "/info/exclude", base_length, prefix);
            }
            scope = child_scope(scope, found, base_length, prefix, ancestor_rules_);
        }
        if (options_.global_ignore_file == GlobalIgnoreFile::Read) {
            std::string global = global_excludes_path();
            if (!global.empty()) global_ = load_rules(global, 0, "");
        }
        return scope;
    }

    // Lists the folder at the current path and pushes it; an unreadable folder is passed over.
    void push_frame(const Scope& parent, std::size_t child_depth) {
        DIR* dir = ::opendir(path_.c_str());
        if (!dir) return;
        Frame frame;
        frame.dir_length = path_.size();
        frame.child_depth = child_depth;
        FolderRules found;
        bool has_gitignore = false, has_ignore = false, git_is_dir = false;
        const int dir_fd = ::dirfd(dir);
        while (dirent* d = ::readdir(dir)) {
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
            frame.entries.push_back(ListedEntry{static_cast<std::uint32_t>(frame.names.size()),
                                                static_cast<std::uint32_t>(length), kind});
            frame.names.append(name, length);
        }
        ::closedir(dir);
        if (honour_ignores()) {
            const std::size_t base_length = path_.back() == '/' ? path_.size() : path_.size() + 1;
            if (has_ignore) found.ignore = load_rules(join(path_, ".ignore"), base_length, "");
            if (has_gitignore) found.gitignore = load_rules(join(path_, ".gitignore"), base_length, "");
            if (git_is_dir) found.exclude = load_rules(join(path_, ".git/info/exclude"), base_length, "");
            frame.scope = child_scope(parent, found, base_length, "", frame.owned_rules);
        }
        stack_.push_back(std::move(frame));
    }

    static IgnoreMatch match_file(const RuleFile& file, std::string_view path, EntryType type) {
        std::string_view tail = path.substr(std::min(file.base_length, path.size()));
        if (file.prefix.empty()) return file.rules.match(tail, type);
        thread_local std::string joined;
        joined.assign(file.prefix);
        joined.append(tail);
        return file.rules.match(joined, type);
    }

    bool is_ignored(const Scope& scope, std::string_view path, EntryKind kind) const {
        const EntryType type = kind == EntryKind::Directory ? EntryType::Directory : EntryType::File;
        for (const RuleFile* file : scope.ignore_chain) {
            IgnoreMatch m = match_file(*file, path, type);
            if (m != IgnoreMatch::None) return m == IgnoreMatch::Ignore;
        }
        if (options_.git_rules == GitRulesScope::InsideRepository && !scope.in_repository) return false;
        for (const RuleFile* file : scope.git_chain) {
            IgnoreMatch m = match_file(*file, path, type);
            if (m != IgnoreMatch::None) return m == IgnoreMatch::Ignore;
        }
        if (scope.exclude) {
            IgnoreMatch m = match_file(*scope.exclude, path, type);
            if (m != IgnoreMatch::None) return m == IgnoreMatch::Ignore;
        }
        if (global_) {
            // The global file speaks of paths in the repository, or below the start outside one.
            const std::size_t base = scope.in_repository ? scope.repository_base_length : start_base_length_;
            std::string_view tail = path.substr(std::min(base, path.size()));
            if (!scope.in_repository || scope.repository_prefix.empty())
                return global_->rules.match(tail, type) == IgnoreMatch::Ignore;
            thread_local std::string joined;
            joined.assign(scope.repository_prefix);
            joined.append(tail);
            return global_->rules.match(joined, type) == IgnoreMatch::Ignore;
        }
        return false;
    }

    void loop() {
        while (!stack_.empty()) {
            Frame& frame = stack_.back();
            if (frame.next == frame.entries.size()) {
                stack_.pop_back();
                continue;
            }
            const ListedEntry listed = frame.entries[frame.next++];
            const std::string_view name(frame.names.data() + listed.name_offset, listed.name_length);
            if (options_.hidden == HiddenEntries::Skip && name[0] == '.') continue;
            path_.resize(frame.dir_length);
            if (path_.back() != '/') path_ += '/';
            const std::size_t name_start = path_.size();
            path_ += name;
            if (honour_ignores() && is_ignored(frame.scope, path_, listed.kind)) continue;
            const std::size_t depth = frame.child_depth;
            const std::string_view path_view = path_;
            WalkEntry entry{path_view, path_view.substr(start_base_length_), path_view.substr(name_start), depth,
                            listed.kind};
            const WalkControl control = visit_(entry);
            if (control == WalkControl::Stop) return;
            if (listed.kind == EntryKind::Directory && control == WalkControl::Continue) {
                // Copy what the child needs: pushing may move the frame.
                Scope parent_scope = stack_.back().scope;
                push_frame(parent_scope, depth + 1);
            }
        }
    }

    WalkOptions options_;
    const std::function<WalkControl(const WalkEntry&)>& visit_;
    std::string start_;
    std::string path_;
    std::size_t start_base_length_ = 0;
    std::vector<Frame> stack_;
    std::vector<std::unique_ptr<RuleFile>> ancestor_rules_;
    std::unique_ptr<RuleFile> global_;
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
