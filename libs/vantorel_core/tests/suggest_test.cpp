/*
 * Checks how a reply is split at its suggest block into the text before it and at most one
 * suggestion. The last block counts, earlier ones stay in the text as written, and whatever
 * follows the block is dropped.
 */
#include "vantorel_core/text/suggest.hpp"

#include <gtest/gtest.h>

namespace vantorel_core {
namespace {

TEST(Suggest, ExtractsTheFirstNonEmptySuggestionOfTheLastBlock) {
    struct Case {
        std::string reply;
        std::string text;
        std::vector<std::string> suggestions;
    };
    const std::string hundred(100, 'a');
    // The suggestion is the first part between bars that is not blank, with runs of white space,
    // Unicode ones included, made one blank. It is then cut to 80 characters, not bytes: 79
    // letters and one Hangul syllable are 82 bytes and stay whole. The cut comes after the
    // trimming, so 79 letters before " bcd" keep their trailing blank. A block without its end
    // marker still counts.
    const Case cases[] = {
        {"Done.⟦suggest⟧Run tests | Commit⟦/suggest⟧", "Done.", {"Run tests"}},
        {"Done.⟦suggest⟧  |  Add   docs |x⟦/suggest⟧", "Done.", {"Add docs"}},
        {"One⟦suggest⟧a⟦/suggest⟧ two⟦suggest⟧b⟦/suggest⟧", "One⟦suggest⟧a⟦/suggest⟧ two", {"b"}},
        {"A⟦suggest⟧x", "A", {"x"}},
        {"A⟦suggest⟧x⟧ tail", "A", {"x"}},
        {"A⟦suggest⟧x⟧⟧ tail", "A", {"x"}},
        {"A⟦suggest⟦y⟦/suggest⟧", "A", {"y"}},  // a stray opening bracket is dropped
        {"A ⟦suggest y | z⟦/suggest⟧after", "A ", {"y"}},
        {"A⟦suggest⟧\t multi\u00A0\u3000 line\n text ⟦/suggest⟧", "A", {"multi line text"}},
        {"Done.⟦suggest⟧" + hundred + "⟦/suggest⟧", "Done.", {std::string(80, 'a')}},
        {"Done.⟦suggest⟧" + std::string(79, 'a') + " bcd⟦/suggest⟧", "Done.", {std::string(79, 'a') + " "}},
        {"x⟦suggest⟧" + std::string(81, 'a') + "한⟦/suggest⟧", "x", {std::string(80, 'a')}},
        {"x⟦suggest⟧" + std::string(79, 'a') + "한글⟦/suggest⟧", "x", {std::string(79, 'a') + "한"}},
        {"No block here.", "No block here.", {}},
        {"⟦suggest⟧⟦/suggest⟧", "", {}},
        {"Text⟦suggest⟧ | \t | ⟦/suggest⟧", "Text", {}},
        {"⟦Suggest⟧x⟦/suggest⟧", "⟦Suggest⟧x⟦/suggest⟧", {}},  // the marker is case-sensitive
        {"", "", {}},
    };
    for (const Case& c : cases) {
        const SuggestionSplit split = extract_suggestions(c.reply);
        EXPECT_EQ(split.text, c.text) << c.reply;
        EXPECT_EQ(split.suggestions, c.suggestions) << c.reply;
    }
}

TEST(Suggest, InvalidUtf8InsideTheBlockIsRepairedNotTrusted) {
    // The byte C0 can never occur in UTF-8, so it becomes U+FFFD while the text around it stays.
    const SuggestionSplit split = extract_suggestions("A⟦suggest⟧ok\xC0 go⟦/suggest⟧");
    EXPECT_EQ(split.text, "A");
    ASSERT_EQ(split.suggestions.size(), 1u);
    EXPECT_EQ(split.suggestions[0], "ok\uFFFD go");
}

}  // namespace
}  // namespace vantorel_core
