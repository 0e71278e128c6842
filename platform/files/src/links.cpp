/*
 * Tells whether symbolic links inside a path lead out of a root folder. leads_out_of walks the
 * path name by name from the root and has link_destination resolve each link it meets. The result
 * goes to lies_below, which compares names without touching the disk.
 */
#include "platform/files/links.hpp"

#include <system_error>

namespace platform::files {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxLinkDepth = 40;

std::optional<fs::path> canonical_or_none(const fs::path& path) {
    std::error_code error;
    fs::path result = fs::canonical(path, error);
    if (error) return std::nullopt;
    return result;
}

bool is_link(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::symlink;
}

}  // namespace

// Compares whole names, so /p holds /p/a and /p itself but not /pq.
bool lies_below(const fs::path& root, const fs::path& path) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // the trailing separator of "/p/"
        if (p == path.end() || *r != *p) return false;
    }
    return true;
}

std::optional<fs::path> link_destination(fs::path path) {
    for (int hops = 0; is_link(path); ++hops) {
        if (hops == kMaxLinkDepth) return std::nullopt;
        std::error_code error;
        fs::path target = fs::read_symlink(path, error);
        if (error) return std::nullopt;
        if (target.is_relative()) target = path.parent_path() / target;
        const fs::path name = target.filename();
        // A target ending in ".." has no name of its own to keep, so it is resolved whole and must
        // exist.
        if (name.empty() || name == "." || name == "..") {
            auto whole = canonical_or_none(target);
            if (!whole) return std::nullopt;
            path = *whole;
            continue;
        }
        // Only the folder has to exist: the last name is kept unresolved, so a dangling link still
        // yields a path, and the loop goes on if that name is a link too.
        auto folder = canonical_or_none(target.parent_path());
        if (!folder) return std::nullopt;
        path = *folder / name;
    }
    return path;
}

bool leads_out_of(const fs::path& root, const fs::path& path) {
    fs::path reached = root;
    for (const fs::path& part : path.lexically_relative(root)) {
        if (part == ".") continue;
        reached /= part;
        if (!is_link(reached)) continue;
        // A dangling link is judged by what it names, one whose folder is gone as leading nowhere inside.
        const std::optional<fs::path> destination = link_destination(reached);
        if (!destination || !lies_below(root, *destination)) return true;
    }
    return false;
}

}  // namespace platform::files
