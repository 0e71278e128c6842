#include "platform/walk/ignore_rules.hpp"

#include "pattern.hpp"

#include <optional>
#include <vector>

namespace platform::walk {
namespace detail {

struct Rule {
    CompiledPattern pattern;
    bool negated = false;
    bool directory_only = false;
    bool anchored = false;  // matched against the whole relative path, else against the name only
};

struct RuleList {
    std::vector<Rule> rules;
};

}  // namespace detail

namespace {

// Drops trailing blanks unless the last one is escaped with a backslash.
std::string_view trim_trailing_blanks(std::string_view line) {
    while (!line.empty() && line.back() == ' ') {
        std::size_t backslashes = 0;
        for (std::size_t i = line.size() - 1; i > 0 && line[i - 1] == '\\'; --i) ++backslashes;
        if (backslashes % 2 == 1) break;
        line.remove_suffix(1);
    }
    return line;
}

std::optional<detail::Rule> parse_line(std::string_view line) {
    // A carriage return before the line feed comes from files edited on Windows; it is never
    // meant as part of the pattern.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') return std::nullopt;
    line = trim_trailing_blanks(line);
    if (line.empty()) return std::nullopt;
    detail::Rule rule;
    if (line.front() == '!') {
        rule.negated = true;
        line.remove_prefix(1);
    }
    if (!line.empty() && line.back() == '/') {
        // A lone "\/" would escape the slash; git treats the final slash as the folder marker.
        rule.directory_only = true;
        line.remove_suffix(1);
    }
    if (line.empty()) return std::nullopt;
    rule.anchored = line.find('/') != std::string_view::npos;
    if (line.front() == '/') line.remove_prefix(1);
    if (line.empty()) return std::nullopt;
    auto compiled = detail::compile_pattern(line, detail::Dialect::Gitignore);
    if (!compiled) return std::nullopt;
    rule.pattern = std::move(compiled).value();
    return rule;
}

}  // namespace

IgnoreRules IgnoreRules::parse(std::string_view text) {
    auto list = std::make_shared<detail::RuleList>();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (auto rule = parse_line(line)) list->rules.push_back(std::move(*rule));
    }
    IgnoreRules result;
    result.rules_ = std::move(list);
    return result;
}

bool IgnoreRules::empty() const { return !rules_ || rules_->rules.empty(); }

IgnoreMatch IgnoreRules::match(std::string_view relative_path, EntryType type) const {
    if (!rules_) return IgnoreMatch::None;
    const std::size_t slash = relative_path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? relative_path : relative_path.substr(slash + 1);
    for (auto it = rules_->rules.rbegin(); it != rules_->rules.rend(); ++it) {
        if (it->directory_only && type != EntryType::Directory) continue;
        if (it->pattern.matches(it->anchored ? relative_path : name))
            return it->negated ? IgnoreMatch::Whitelist : IgnoreMatch::Ignore;
    }
    return IgnoreMatch::None;
}

}  // namespace platform::walk
