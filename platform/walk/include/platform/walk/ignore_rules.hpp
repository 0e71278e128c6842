#pragma once
// The rules of one ignore file (".gitignore", ".ignore", "info/exclude", the global excludes file)
// in git's pattern syntax: '#' comments, '!' negation, a trailing '/' for folders only, a '/' at
// the start or in the middle anchoring the pattern to the file's folder, `*`, `?` and `[...]`
// stopping at '/', `**` spanning folders, backslash escapes, trailing blanks dropped.

#include <memory>
#include <string_view>

namespace platform::walk {

namespace detail {
struct RuleList;
}

enum class IgnoreMatch { None, Ignore, Whitelist };
enum class EntryType { File, Directory };

class IgnoreRules {
public:
    // Never fails: a line that is not a usable pattern is left out.
    static IgnoreRules parse(std::string_view text);

    bool empty() const;
    // `relative_path` is relative to the folder of the ignore file, with '/' separators; the last
    // rule that matches decides.
    IgnoreMatch match(std::string_view relative_path, EntryType type) const;

private:
    std::shared_ptr<const detail::RuleList> rules_;
};

}  // namespace platform::walk
