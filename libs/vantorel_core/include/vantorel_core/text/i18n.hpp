#pragma once
// The translated texts of the windows in 15 languages, looked up by a dotted key ("settings.theme.dark").
//
// The texts are static tables compiled into the program. A lookup never fails: a text a language lacks falls
// back to English, and a key that no table holds gives `kMissingText`. Texts may hold placeholders, a name in
// braces ("{v}", "{p}", "{t}", "{n}"); every translation keeps the English placeholders in the English order,
// because the substituting lookups fill them by position, not by name.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantorel_core {

// A UI language. Its index is fixed; its code is the settings value `lang`.
class Language {
  public:
    enum Value : std::uint8_t {
        English,             // "en", the default and the fallback
        Korean,              // "ko"
        Thai,                // "th"
        Japanese,            // "ja"
        SimplifiedChinese,   // "zh"
        TraditionalChinese,  // "zh-hant"
        Vietnamese,          // "vi"
        Indonesian,          // "id"
        Spanish,             // "es"
        Portuguese,          // "pt"
        German,              // "de"
        French,              // "fr"
        Hindi,               // "hi"
        Arabic,              // "ar"
        Russian,             // "ru"
    };
    static constexpr std::size_t kCount = 15;

    constexpr Language() = default;
    constexpr Language(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }
    constexpr std::size_t index() const { return value_; }

    // The language of a settings code, compared exactly: the fifteen codes above, and "zh-tw" and "zh-hk" for
    // Traditional Chinese. Every other text, capitals and other regions included, gives English.
    static Language from_code(std::string_view code);
    // The language at a fixed index; English for an index out of range.
    static Language from_index(std::size_t index);

    // The code written to the settings (Traditional Chinese is always "zh-hant").
    std::string_view code() const;

  private:
    Value value_ = English;
};

// The text of a key that no table holds.
inline constexpr std::string_view kMissingText = "⟦missing⟧";

// The key's text in the language, its English text when the language has none, `kMissingText` for an unknown
// key. The result is a static text; nothing is allocated, so views may call this while building every frame.
std::string_view i18n_lookup(Language language, std::string_view key);

// The looked-up text with its first placeholder replaced by `value`.
std::string i18n_lookup_with(Language language, std::string_view key, std::string_view value);

// The looked-up text with its first placeholder replaced by `first`, then the first placeholder of that
// result replaced by `second`.
std::string i18n_lookup_with2(Language language, std::string_view key, std::string_view first,
                              std::string_view second);

// A text made from one of `keys` in `from` (its placeholders filled) made again in `to` with the same values:
// the first key whose `from` text matches gives the result; none when no key matches. Lets a text composed for
// the logs in one language be shown in the window's.
std::optional<std::string> i18n_refill(std::string_view text, Language from, Language to,
                                       std::span<const std::string_view> keys);

// Replaces the span from the first "{" to the first "}" by `value` when both occur in that order; otherwise
// returns the text unchanged. The name between the braces is not looked at.
std::string fill_first_placeholder(std::string_view text, std::string_view value);

}  // namespace vantorel_core
