#include "agent/tools/path_confinement.hpp"

#include <system_error>

namespace agent {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> canonical_or_none(const fs::path& path) {
    std::error_code error;
    fs::path result = fs::canonical(path, error);
    if (error) return std::nullopt;
    return result;
}

bool is_symlink_no_follow(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::symlink;
}

// Follows a chain of links from `candidate` (whose folder is canonical) to the last name, which may
// not exist. Each step's folder is canonicalised afresh, so links inside the chain's folders count.
std::optional<fs::path> follow_links(fs::path candidate) {
    for (int hops = 0; is_symlink_no_follow(candidate); ++hops) {
        if (hops == 40) return std::nullopt;  // the kernel's own limit for link loops
        std::error_code error;
        fs::path target = fs::read_symlink(candidate, error);
        if (error) return std::nullopt;
        if (target.is_relative()) target = candidate.parent_path() / target;
        const fs::path name = target.filename();
        if (name.empty() || name == "." || name == "..") {
            auto whole = canonical_or_none(target);
            if (!whole) return std::nullopt;
            candidate = *whole;
            continue;
        }
        auto folder = canonical_or_none(target.parent_path());
        if (!folder) return std::nullopt;
        candidate = *folder / name;
    }
    return candidate;
}

}  // namespace

bool lies_inside(const fs::path& root, const fs::path& path) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // the trailing separator of "/p/"
        if (p == path.end() || *r != *p) return false;
    }
    return true;
}

std::optional<fs::path> resolve_existing_in_root(const fs::path& root, std::string_view tool_path) {
    auto canonical_root = canonical_or_none(root);
    if (!canonical_root) return std::nullopt;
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
    if (name.empty() || name == "..") return std::nullopt;
    // A link planted in the root must not carry a read or a write out of it.
    auto target = follow_links(*canonical_parent / name);
    if (!target || !lies_inside(*canonical_root, *target)) return std::nullopt;
    return target;
}

}  // namespace agent
