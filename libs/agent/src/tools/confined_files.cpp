/*
 * Reads and writes files whose paths were already resolved against a root. Each call first splits
 * the resolved path into the canonical root and the part below it, then hands both to the
 * platform's beneath-the-root functions. A failure at either step is passed back in the Outcome.
 */
#include "tools/confined_files.hpp"

#include <cerrno>

namespace agent::confined {

namespace fs = std::filesystem;

namespace {

// An empty relative path stands for the root itself.
struct Below {
    fs::path root;
    fs::path relative;
};

Outcome<Below> split(const fs::path& root, const fs::path& resolved) {
    std::error_code error;
    fs::path canonical_root = fs::canonical(root, error);
    if (error) return platform::process::system_error(error.value());
    // Compares text only, so resolved must already be in canonical form. With root "/p",
    // "/p/src/a" gives "src/a", while "/q/a" gives "../q/a" and is refused below.
    fs::path relative = resolved.lexically_relative(canonical_root);
    if (relative == ".") relative.clear();
    // Tests the whole first component, so a file named "..notes" still counts as inside.
    if (!relative.empty() && *relative.begin() == "..") return platform::process::system_error(EXDEV);
    return Below{std::move(canonical_root), std::move(relative)};
}

}  // namespace

namespace {

Outcome<platform::files::ReadFile> open_with(const fs::path& root, const fs::path& resolved, Links links) {
    auto below = split(root, resolved);
    if (!below) return below.error();
    return platform::files::open_for_reading_beneath(below->root, below->relative, links);
}

}  // namespace

Outcome<platform::files::ReadFile> open_for_reading(const fs::path& root, const fs::path& resolved) {
    return open_with(root, resolved, Links::StayBelow);
}

Outcome<std::string> read_whole(const fs::path& root, const fs::path& resolved, Links links) {
    auto file = open_with(root, resolved, links);
    if (!file) return file.error();
    platform::process::Drained drained = platform::process::read_to_end(*file);
    if (drained.error) return *drained.error;
    return std::move(drained.bytes);
}

Outcome<void> write_whole(const fs::path& root, const fs::path& resolved, std::string_view content, Links links) {
    auto below = split(root, resolved);
    if (!below) return below.error();
    return platform::files::write_file_beneath(below->root, below->relative, content,
                                               platform::files::ReplaceMode::AtomicWhereAllowed, links);
}

std::string error_text(const std::error_code& error) { return platform::process::system_error(error.value()).message; }

}  // namespace agent::confined
