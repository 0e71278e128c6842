/*
 * Checks compiled globs against tables: a pattern is compiled, matched against one path, and the
 * answer compared with the one written in its row. Malformed patterns take the other way out,
 * where compiling has to fail with a message that gives both the problem and the pattern. The last
 * test pairs a pattern of many stars with a long path that cannot match, so a matcher that tries
 * every split would not finish.
 */
#include "platform/walk/glob.hpp"

#include <gtest/gtest.h>

#include <string>

namespace platform::walk {
namespace {

struct GlobCase {
    const char* pattern;
    const char* path;
    bool matches;
};

TEST(Glob, MatchTable) {
    const GlobCase cases[] = {
        // `*` and `?` cross '/'.
        {"*.rs", "main.rs", true},
        {"*.rs", "src/lib.rs", true},
        {"*.RS", "main.rs", false},
        {"src/*.rs", "src/lib.rs", true},
        {"src/*.rs", "src/a/b.rs", true},
        {"src/*.rs", "main.rs", false},
        {"lib.rs", "lib.rs", true},
        {"lib.rs", "src/lib.rs", false},
        {"a?c", "a/c", true},
        {"a?c", "abbc", false},
        {"??", "\xC3\xA9\xC3\xA9", true},
        // `**` forms.
        {"**/*.rs", "main.rs", true},
        {"**/*.rs", "src/deep/x.rs", true},
        {"**/*.yml", ".github/ci.yml", true},
        {"src/**/x.c", "src/x.c", true},
        {"src/**/x.c", "src/a/b/x.c", true},
        {"src/**/x.c", "srcx.c", false},
        {"src/**", "src/a/b", true},
        {"src/**", "src", false},
        {"**", "any/thing", true},
        {"a**b", "a/x/b", true},
        // `**` pieces in a row span folders as one does.
        {"**/**/d", "d", true},
        {"**/**/d", "x/y/d", true},
        {"a/**/**/b", "a/b", true},
        {"a/**/**/b", "a/x/y/b", true},
        {"a/**/**/b", "ab", false},
        {"**/**/*.rs", "main.rs", true},
        {"**/**", "a/b", true},
        // Alternatives and classes.
        {"*.{rs,toml}", "Cargo.toml", true},
        {"*.{rs,toml}", "src/main.rs", true},
        {"*.{rs,toml}", "README.md", false},
        {"{src,lib}/**/*.c", "lib/x.c", true},
        {"{,x}y", "y", true},
        {"[abc].txt", "b.txt", true},
        {"[abc].txt", "d.txt", false},
        {"[!abc].txt", "d.txt", true},
        {"[!abc].txt", "a.txt", false},
        {"[a-c]x", "bx", true},
        {"[]]", "]", true},
        {"[!]]", "x", true},
        {"[-a]", "-", true},
        {"x[/]y", "x/y", true},
        {"[^a]", "^", true},
        // A backslash is an ordinary character.
        {"a\\*", "a\\bc", true},
        {"a\\*", "a*", false},
        // Commas outside braces are literal.
        {"a,b", "a,b", true},
    };
    for (const GlobCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.path);
        auto glob = Glob::compile(c.pattern);
        // A row that does not compile has no glob to match with, so it ends the test here and the
        // later rows do not run.
        ASSERT_TRUE(glob.ok()) << glob.error().message;
        EXPECT_EQ(glob->matches(c.path), c.matches);
    }
}

TEST(Glob, MalformedPatternsAreErrors) {
    const std::pair<const char*, const char*> cases[] = {
        {"[a", "unclosed character class"},
        {"*.[", "unclosed character class"},
        {"{a,b", "unclosed alternate group"},
        {"a}", "unopened alternate group"},
        {"{a,{b,c}}", "nested alternate groups"},
        {"[z-a]", "invalid range"},
    };
    for (const auto& [pattern, message] : cases) {
        SCOPED_TRACE(pattern);
        auto glob = Glob::compile(pattern);
        ASSERT_FALSE(glob.ok());
        // Both searches accept a part of the message, so its other wording can change without
        // breaking a row.
        EXPECT_NE(glob.error().message.find(message), std::string::npos) << glob.error().message;
        EXPECT_NE(glob.error().message.find(pattern), std::string::npos);
    }
}

TEST(Glob, ManyStarsStayLinear) {
    // Ten "a" pieces fit among 5000 letters in an enormous number of ways, and all of them fail
    // for want of a final "b".
    auto glob = Glob::compile("*a*a*a*a*a*a*a*a*a*a*b");
    ASSERT_TRUE(glob.ok());
    EXPECT_FALSE(glob->matches(std::string(5000, 'a')));
}

}  // namespace
}  // namespace platform::walk
