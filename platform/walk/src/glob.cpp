/*
 * Compiles a tool glob once and matches through a shared pointer to the immutable result, so
 * copying a Glob does not copy the pattern.
 */
#include "platform/walk/glob.hpp"

#include "pattern.hpp"

namespace platform::walk {

vantorel_core::Result<Glob> Glob::compile(std::string_view pattern) {
    // The tool dialect lets wildcards cross '/', reads `{a,b}` as a group and keeps a backslash as
    // a plain character.
    auto compiled = detail::compile_pattern(pattern, detail::Dialect::ToolGlob);
    if (!compiled) return compiled.error();
    return Glob(std::make_shared<const detail::CompiledPattern>(std::move(compiled).value()));
}

bool Glob::matches(std::string_view path) const { return pattern_->matches(path); }

}  // namespace platform::walk
