#pragma once
// Glob patterns of the search tools, matched against a relative path written with '/'.
// `*` and `?` also match '/', `**` spans folders (`**/x`, `a/**/b`, `a/**`), `{a,b}` gives
// alternatives (not nested), `[...]` and `[!...]` are character classes, a backslash is an ordinary
// character. Matching is case-sensitive and counts characters, not bytes.

#include "base/result.hpp"

#include <memory>
#include <string_view>

namespace platform::walk {

namespace detail {
class CompiledPattern;
}

class Glob {
public:
    // A malformed pattern (unclosed class or group, nested group, reversed range) is an error whose
    // message names the fault.
    static vantorel_core::Result<Glob> compile(std::string_view pattern);

    bool matches(std::string_view path) const;

private:
    explicit Glob(std::shared_ptr<const detail::CompiledPattern> pattern) : pattern_(std::move(pattern)) {}

    std::shared_ptr<const detail::CompiledPattern> pattern_;
};

}  // namespace platform::walk
