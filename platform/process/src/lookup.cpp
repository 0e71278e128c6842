/*
 * Turns a program name into the path of a file that may be run. A name holding a slash is tried
 * once as a path; other names are joined to the entries of the search list in order, and the first
 * match wins. Relative names and relative entries are resolved against the working_dir argument.
 */
#include "platform/process/lookup.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace platform::process {

namespace {

bool is_executable_file(const std::filesystem::path& path) {
    struct stat info;
    // Directories often carry the execute bit too, so access() alone would accept them; stat()
    // follows links, so a link to a program passes.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return ::access(path.c_str(), X_OK) == 0;
}

std::filesystem::path against(const std::filesystem::path& working_dir, const std::filesystem::path& path) {
    return path.is_absolute() ? path : working_dir / path;
}

}  // namespace

std::optional<std::filesystem::path> find_executable(std::string_view name, std::string_view search_path,
                                                     const std::filesystem::path& working_dir) {
    if (name.empty())
        return std::nullopt;
    if (name.find('/') != std::string_view::npos) {
        auto candidate = against(working_dir, std::filesystem::path(name));
        if (is_executable_file(candidate))
            return candidate;
        return std::nullopt;
    }
    while (true) {
        const std::size_t separator = search_path.find(path_list_separator);
        // For the last entry separator is npos, and substr then takes all that remains.
        const std::string_view entry = search_path.substr(0, separator);
        // An empty entry would mean the working directory; a project folder must not supply programs
        // by accident, so empty entries are skipped.
        if (!entry.empty()) {
            auto candidate = against(working_dir, std::filesystem::path(entry)) / std::filesystem::path(name);
            if (is_executable_file(candidate))
                return candidate;
        }
        if (separator == std::string_view::npos)
            return std::nullopt;
        search_path.remove_prefix(separator + 1);
    }
}

}  // namespace platform::process
