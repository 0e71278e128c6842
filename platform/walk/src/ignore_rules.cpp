#include "platform/walk/ignore_rules.hpp"

#include "pattern.hpp"

#include <array>
#include <cstdint>
#include <memory>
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

// The indices of a file's rules (in file order) by the last byte of every text the rule matches,
// so that an entry is tested only against the rules that could match it: most rules of real
// ignore files end in a literal (`*.o`, `/vmlinux`, `tags`), so a name meets a handful of rules
// and not the hundred of a large file. Those ending in byte b are `ending[start[b]..start[b+1])`;
// a rule whose matches may end in any byte (`foo*`, `*.[ch]`) is in `any_end`.
struct RulesByLastByte {
    std::array<std::uint32_t, 257> start{};
    std::vector<std::uint32_t> ending;
    std::vector<std::uint32_t> any_end;
};

// Files of up to this many rules are matched rule by rule; most ignore files are that small, and
// the index would cost each of them more memory than their rules.
constexpr std::size_t kIndexedRules = 16;

struct RuleList {
    std::vector<Rule> rules;
    std::unique_ptr<const RulesByLastByte> index;  // for files of more than kIndexedRules rules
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

std::unique_ptr<const detail::RulesByLastByte> index_by_last_byte(const std::vector<detail::Rule>& rules) {
    auto index = std::make_unique<detail::RulesByLastByte>();
    std::vector<std::optional<unsigned char>> last(rules.size());
    for (std::size_t i = 0; i < rules.size(); ++i) {
        last[i] = rules[i].pattern.last_byte();
        if (last[i]) ++index->start[*last[i] + 1];
    }
    for (std::size_t b = 1; b < index->start.size(); ++b) index->start[b] += index->start[b - 1];
    index->ending.resize(index->start[256]);
    std::array<std::uint32_t, 256> filled{};
    for (std::uint32_t i = 0; i < rules.size(); ++i) {
        if (last[i])
            index->ending[index->start[*last[i]] + filled[*last[i]]++] = i;
        else
            index->any_end.push_back(i);
    }
    return index;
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
    if (list->rules.size() > detail::kIndexedRules) list->index = index_by_last_byte(list->rules);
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
    // The last rule that matches decides.
    const detail::RulesByLastByte* index = rules_->index.get();
    if (!index) {
        for (auto it = rules_->rules.rbegin(); it != rules_->rules.rend(); ++it)
            if (decides(*it)) return it->negated ? IgnoreMatch::Whitelist : IgnoreMatch::Ignore;
        return IgnoreMatch::None;
    }
    // The rules that end in the path's last byte (the name's too) and those that may end in any are
    // walked together from their ends, latest rule first.
    const unsigned char last = relative_path.empty() ? 0 : static_cast<unsigned char>(relative_path.back());
    const std::uint32_t* ending = index->ending.data() + index->start[last];
    std::size_t e = relative_path.empty() ? 0 : index->start[last + 1] - index->start[last];
    const std::vector<std::uint32_t>& any = index->any_end;
    std::size_t a = any.size();
    while (e > 0 || a > 0) {
        const bool from_ending = a == 0 || (e > 0 && ending[e - 1] > any[a - 1]);
        const detail::Rule& rule = rules_->rules[from_ending ? ending[--e] : any[--a]];
        if (decides(rule)) return rule.negated ? IgnoreMatch::Whitelist : IgnoreMatch::Ignore;
    }
    return IgnoreMatch::None;
}

}  // namespace platform::walk
