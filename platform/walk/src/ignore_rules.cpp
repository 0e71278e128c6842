#include "platform/walk/ignore_rules.hpp"

#include "pattern.hpp"

#include <array>
#include <cstdint>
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

// The rules of one file and, so that an entry is tested only against the rules that could match
// it, their indices (in file order) by the last byte of every text the rule matches. A rule
// whose matches may end in any byte (`foo*`, `*.[ch]`) is in `any_end`. Most rules of real ignore
// files end in a literal (`*.o`, `/vmlinux`, `tags`), so a name meets a handful of rules and not
// the hundred of a large file.
struct RuleList {
    std::vector<Rule> rules;
    std::array<std::vector<std::uint32_t>, 256> by_last_byte;
    std::vector<std::uint32_t> any_end;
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
    for (std::uint32_t i = 0; i < list->rules.size(); ++i) {
        if (const std::optional<unsigned char> last = list->rules[i].pattern.last_byte())
            list->by_last_byte[*last].push_back(i);
        else
            list->any_end.push_back(i);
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
    const auto decides = [&](const detail::Rule& rule) {
        if (rule.directory_only && type != EntryType::Directory) return false;
        return rule.pattern.matches(rule.anchored ? relative_path : name);
    };
    // The last rule that matches decides: the two lists are walked together from their ends, latest
    // rule first. The path and the name end in the same byte.
    static const std::vector<std::uint32_t> no_rules;
    const std::vector<std::uint32_t>& ending =
        relative_path.empty() ? no_rules : rules_->by_last_byte[static_cast<unsigned char>(relative_path.back())];
    const std::vector<std::uint32_t>& any = rules_->any_end;
    std::size_t e = ending.size(), a = any.size();
    while (e > 0 || a > 0) {
        const bool from_ending = a == 0 || (e > 0 && ending[e - 1] > any[a - 1]);
        const detail::Rule& rule = rules_->rules[from_ending ? ending[--e] : any[--a]];
        if (decides(rule)) return rule.negated ? IgnoreMatch::Whitelist : IgnoreMatch::Ignore;
    }
    return IgnoreMatch::None;
}

}  // namespace platform::walk
