/*
 * Finds files below a root by glob pattern, and provides the path helpers that other searches use
 * for their output. Each walked file is made relative to the root, matched against the pattern,
 * and only then turned into a form that fits on one line. The walk ends at the result cap, and the
 * paths held by then are sorted.
 */
#include <algorithm>

#include <fmt/core.h>

#include "agent/tools/search_tools.hpp"
#include "agent/tools/tool_arguments.hpp"
#include "base/utf8.hpp"
#include "platform/walk/glob.hpp"
#include "platform/walk/walker.hpp"
#include "tools/tool_handlers.hpp"

namespace agent {

namespace {

// The components of a path, without empty ones and "." (as a component-wise comparison sees them).
std::vector<std::string_view> components(std::string_view path) {
    // The parts are views into path, so the caller's text must outlive them.
    std::vector<std::string_view> parts;
    // A leading slash is a part of its own, so "/a" and "a" do not compare equal.
    if (!path.empty() && path.front() == '/') parts.push_back("/");
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(at, end - at);
        // A "." is kept only as the first part: "./a//b/." gives ".", "a" and "b", while "/./a"
        // gives "/" and "a".
        if (!part.empty() && !(part == "." && !parts.empty())) parts.push_back(part);
        at = end + 1;
    }
    return parts;
}

// Whether a relative path's components are all names: none empty, none ".".
bool only_names(std::string_view path) {
    for (std::size_t at = 0;;) {
        const std::size_t end = path.find('/', at);
        const std::string_view part = path.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        // An empty part comes from a doubled, leading or trailing slash, so "a//b" and "a/" are
        // rejected. ".." passes as a name.
        if (part.empty() || part == ".") return false;
        if (end == std::string_view::npos) return true;
        at = end + 1;
    }
}

}  // namespace

// Gives the walked path relative to the root, or unchanged when it does not lie below it. The
// quick test needs a slash right after the root, so "/pq/a" is not taken to be under "/p". Other
// spellings go by components: root "/p/" and "/p//a" give "a".
std::string reported_path(std::string_view root, std::string_view walked) {
    // The walk joins names to the root with one "/": the rest after it is the answer, and the
    // searches ask for every file they walk, so neither path is split into components for it.
    if (!root.empty() && walked.size() > root.size() + 1 && walked.compare(0, root.size(), root) == 0 &&
        walked[root.size()] == '/') {
        const std::string_view rest = walked.substr(root.size() + 1);
        if (only_names(rest)) return std::string(rest);
    }
    const auto root_parts = components(root);
    const auto walked_parts = components(walked);
    // The size test must come first: std::equal reads as many walked parts as the root has.
    if (root_parts.size() > walked_parts.size() ||
        !std::equal(root_parts.begin(), root_parts.end(), walked_parts.begin()))
        return std::string(walked);
    std::string out;
    for (std::size_t i = root_parts.size(); i < walked_parts.size(); ++i) {
        if (!out.empty()) out += '/';
        out += walked_parts[i];
    }
    return out;
}

// Makes a path fit on one line of valid UTF-8. The result is for display: an escaped or repaired
// name no longer opens the file.
std::string shown_path(std::string reported) {
    // Most names need no change, and grep asks for every file it walks.
    if (reported.find_first_of("\n\r") == std::string::npos && vantorel_core::is_valid_utf8(reported))
        return reported;
    std::string shown;
    // The text is repaired before it is escaped, so the loop can go byte by byte: a line feed or
    // carriage return byte is never part of a longer UTF-8 character.
    for (const char c : vantorel_core::to_valid_utf8(reported)) {
        if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else
            shown += c;
    }
    return shown;
}

ToolOutput run_glob_tool(const Json& arguments, const std::filesystem::path& root) {
    const std::string* pattern = text_argument(arguments, "pattern");
    if (!pattern) return ToolOutput::failure("pattern 누락");
    auto glob = platform::walk::Glob::compile(*pattern);
    if (!glob) return ToolOutput::failure(fmt::format("글롭 오류: {}", glob.error().message));
    // Without a usable max_results, the walk ends at 200 paths.
    const std::uint64_t max_results = integer_argument(arguments, "max_results").value_or(200);

    const std::string root_text = root.string();
    std::vector<std::string> found;
    platform::walk::walk(root_text, platform::walk::search_tool_options(), [&](const platform::walk::WalkEntry& entry) {
        if (entry.kind != platform::walk::EntryKind::File) return platform::walk::WalkControl::Continue;
        std::string relative = reported_path(root_text, entry.path);
        // Matched before shown_path changes it, so the pattern sees the real name and not its
        // escaped form.
        if (!glob->matches(relative)) return platform::walk::WalkControl::Continue;
        found.push_back(shown_path(std::move(relative)));
        // The cap cuts in walk order and the sort comes later, so a capped result holds the first
        // files met, not the first by name.
        return found.size() >= max_results ? platform::walk::WalkControl::Stop : platform::walk::WalkControl::Continue;
    });
    if (found.empty()) return ToolOutput::success("(일치 파일 없음)");
    // Orders the shown paths by bytes, so the output does not depend on the order of the walk.
    std::stable_sort(found.begin(), found.end());
    std::string text;
    for (std::size_t i = 0; i < found.size(); ++i) text += (i ? "\n" : "") + found[i];
    return ToolOutput::success(std::move(text));
}

ToolOutput handlers::glob(BuiltinTools& tools, const Json& arguments) { return run_glob_tool(arguments, tools.root()); }

}  // namespace agent
