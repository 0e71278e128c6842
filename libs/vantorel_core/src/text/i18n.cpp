/*
 * Looks up UI texts by key and language, fills their placeholders, and can carry an already filled
 * text over into another language. The compiled tables are joined once, then copied and sorted
 * once by key; `i18n_lookup` searches that sorted copy, and the filling functions build on it. A
 * row with no text in the wanted language falls back to English, and an unknown key gives
 * `kMissingText`. Placeholders are matched by position, whatever name stands between the braces.
 */
#include "vantorel_core/text/i18n.hpp"

#include <algorithm>
#include <vector>

#include "text/i18n_table.hpp"

namespace vantorel_core {

namespace {

// The position is the language index: `from_code` turns it into a value and `code` reads it back,
// so this order must match the `Language` values and the text order in each table row.
constexpr std::array<std::string_view, Language::kCount> kCodes = {
    "en", "ko", "th", "ja", "zh", "zh-hant", "vi", "id", "es", "pt", "de", "fr", "hi", "ar", "ru",
};

}  // namespace

Language Language::from_code(std::string_view code) {
    // These two codes have no slot of their own in `kCodes`; without this test they would fall
    // through to English.
    if (code == "zh-tw" || code == "zh-hk")
        return TraditionalChinese;
    for (std::size_t i = 0; i < kCodes.size(); ++i) {
        if (kCodes[i] == code)
            return from_index(i);
    }
    return English;
}

Language Language::from_index(std::size_t index) {
    // The range check comes before the cast, so an index outside the list gives English and `code`
    // stays within `kCodes`.
    return index < kCount ? Language(static_cast<Value>(index)) : Language(English);
}

std::string_view Language::code() const {
    return kCodes[value_];
}

namespace i18n_detail {

namespace {

std::string_view text_of(const TextRow& row, Language language) {
    const std::string_view text = row.texts[language.index()];
    return text.empty() ? row.texts[Language::English] : text;
}

}  // namespace

std::string_view lookup_in(std::span<const TextRow> rows, Language language, std::string_view key) {
    for (const TextRow& row : rows) {
        if (row.key == key)
            return text_of(row, language);
    }
    return kMissingText;
}

// The tables built once below are never destroyed: detached threads (a command-line agent's reader among
// them) may still look texts up while the process exits and runs its static destructors.
std::span<const TextRow> ui_text_rows() {
    static const std::vector<TextRow>* const rows = [] {
        auto* joined = new std::vector<TextRow>(core_text_rows().begin(), core_text_rows().end());
        joined->insert(joined->end(), shown_text_rows().begin(), shown_text_rows().end());
        return joined;
    }();
    return *rows;
}

namespace {

// The joined rows sorted by key, built once, so a lookup is a binary search whatever the tables' size.
const std::vector<TextRow>& rows_by_key() {
    static const std::vector<TextRow>* const sorted = [] {
        auto* rows = new std::vector<TextRow>(ui_text_rows().begin(), ui_text_rows().end());
        // Stable, so rows with equal keys keep their joined order. The binary search lands on the
        // first of them, the same row that the linear `lookup_in` would pick.
        std::stable_sort(rows->begin(), rows->end(), [](const TextRow& a, const TextRow& b) { return a.key < b.key; });
        return rows;
    }();
    return *sorted;
}

}  // namespace

}  // namespace i18n_detail

std::string_view i18n_lookup(Language language, std::string_view key) {
    const std::vector<i18n_detail::TextRow>& rows = i18n_detail::rows_by_key();
    const auto found = std::lower_bound(rows.begin(), rows.end(), key,
                                        [](const i18n_detail::TextRow& row, std::string_view k) { return row.key < k; });
    // `lower_bound` gives the first key not less than the wanted one, which may be a different key
    // or the end, hence both tests.
    return found == rows.end() || found->key != key ? kMissingText : i18n_detail::text_of(*found, language);
}

std::string fill_first_placeholder(std::string_view text, std::string_view value) {
    const std::size_t open = text.find('{');
    const std::size_t close = text.find('}');
    // Only the first "{" and the first "}" are looked at; when either is missing or they stand in
    // the wrong order, the text comes back unchanged.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::string(text);
    }
    std::string filled;
    filled.reserve(text.size() - (close + 1 - open) + value.size());
    filled.append(text.substr(0, open)).append(value).append(text.substr(close + 1));
    return filled;
}

std::string i18n_lookup_with(Language language, std::string_view key, std::string_view value) {
    return fill_first_placeholder(i18n_lookup(language, key), value);
}

// Recovers the values from a filled text and puts them into the same key's text in `to`. With "{v}
// responding ×{n}", the text "Codex responding ×2" is cut by the pieces "", " responding ×" and ""
// into "Codex" and "2", and German gives "Codex antwortet ×2". The first key that fits wins, so
// the order of `keys` matters.
std::optional<std::string> i18n_refill(std::string_view text, Language from, Language to,
                                       std::span<const std::string_view> keys) {
    for (const std::string_view key : keys) {
        // The `from` text cut at its placeholders: literal pieces around them.
        const std::string_view shape = i18n_lookup(from, key);
        std::vector<std::string_view> pieces;
        std::size_t start = 0;
        for (std::size_t open = shape.find('{'); open != std::string_view::npos; open = shape.find('{', start)) {
            const std::size_t close = shape.find('}', open);
            if (close == std::string_view::npos) break;
            pieces.push_back(shape.substr(start, open - start));
            start = close + 1;
        }
        pieces.push_back(shape.substr(start));
        if (!text.starts_with(pieces.front())) continue;
        std::vector<std::string_view> values;
        std::size_t at = pieces.front().size();
        bool matched = true;
        for (std::size_t i = 1; i < pieces.size() && matched; ++i) {
            const bool last = i + 1 == pieces.size();
            // The last piece is tied to the end of the text, so the last value may itself contain
            // that piece. The size test keeps it from overlapping what was already matched.
            // Earlier pieces take their first occurrence.
            const std::size_t found = last ? (text.ends_with(pieces[i]) && text.size() - pieces[i].size() >= at
                                                  ? text.size() - pieces[i].size()
                                                  : std::string_view::npos)
                                           : text.find(pieces[i], at);
            matched = found != std::string_view::npos;
            if (matched) values.push_back(text.substr(at, found - at));
            at = found + pieces[i].size();
        }
        // Without placeholders only the start has been compared so far, so the whole text must be
        // equal; otherwise "Server down" would pass for "Server".
        if (!matched || (pieces.size() == 1 && text != shape)) continue;
        // Filled in one pass, so a value holding braces is never taken for a placeholder.
        const std::string_view target = i18n_lookup(to, key);
        std::string made;
        std::size_t from_at = 0;
        for (const std::string_view value : values) {
            const std::size_t open = target.find('{', from_at);
            const std::size_t close = open == std::string_view::npos ? open : target.find('}', open);
            // When `to` has fewer placeholders than there are values, the surplus values are left
            // out.
            if (close == std::string_view::npos) break;
            made.append(target.substr(from_at, open - from_at)).append(value);
            from_at = close + 1;
        }
        return made.append(target.substr(from_at));
    }
    return std::nullopt;
}

std::string i18n_lookup_with2(Language language, std::string_view key, std::string_view first,
                              std::string_view second) {
    // The first fill uses up the first brace pair, so the second value goes to the next one even
    // when both have the same name, as in "{v} is already the shortcut of {v}".
    return fill_first_placeholder(i18n_lookup_with(language, key, first), second);
}

}  // namespace vantorel_core
