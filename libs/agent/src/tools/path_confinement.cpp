/*
 * Turns a path given to a tool into a resolved one, or none when it leads outside the root. Both
 * resolvers canonicalize the root and the path's existing part before comparing them, so links and
 * ".." count by where they lead. One needs the target itself to exist, the other just its parent
 * folder.
 */
#include "agent/tools/path_confinement.hpp"

#include <system_error>

#include "platform/files/links.hpp"

namespace agent {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> canonical_or_none(const fs::path& path) {
    std::error_code error;
    fs::path result = fs::canonical(path, error);
    if (error) return std::nullopt;
    return result;
}

}  // namespace

bool lies_inside(const fs::path& root, const fs::path& path) { return platform::files::lies_below(root, path); }

std::optional<fs::path> resolve_existing_in_root(const fs::path& root, std::string_view tool_path) {
    auto canonical_root = canonical_or_none(root);
    if (!canonical_root) return std::nullopt;
    // An absolute `tool_path` replaces `root` in this join, so the check below is what refuses
    // "/etc/hosts".
    auto resolved = canonical_or_none(root / fs::path(tool_path));
    if (!resolved || !lies_inside(*canonical_root, *resolved)) return std::nullopt;
    return resolved;
}

std::optional<fs::path> resolve_new_in_root(const fs::path& root, std::string_view tool_path) {
    const fs::path joined = root / fs::path(tool_path);
    const fs::path parent = joined.parent_path();
    if (parent.empty() || parent == joined) return std::nullopt;
    auto canonical_root = canonical_or_none(root);
    if (!canonical_root) return std::nullopt;
    auto canonical_parent = canonical_or_none(parent);
    if (!canonical_parent || !lies_inside(*canonical_root, *canonical_parent)) return std::nullopt;
    const fs::path name = joined.filename();
    // "sub/" ends in an empty name, and ".." would climb back out of the parent just checked.
    if (name.empty() || name == "..") return std::nullopt;
    // A link planted in the root must not carry a read or a write out of it.
    auto target = platform::files::link_destination(*canonical_parent / name);
    if (!target || !lies_inside(*canonical_root, *target)) return std::nullopt;
    return target;
}

}  // namespace agent
