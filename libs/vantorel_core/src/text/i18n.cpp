#include "vantorel_core/text/i18n.hpp"

#include "text/i18n_table.hpp"

namespace vantorel_core {

namespace {

constexpr std::array<std::string_view, Language::kCount> kCodes = {
    "en", "ko", "th", "ja", "zh", "zh-hant", "vi", "id", "es", "pt", "de", "fr", "hi", "ar", "ru",
};

}  // namespace

Language Language::from_code(std::string_view code) {
    if (code == "zh-tw" || code == "zh-hk")
        return TraditionalChinese;
    for (std::size_t i = 0; i < kCodes.size(); ++i) {
        if (kCodes[i] == code)
            return from_index(i);
    }
    return English;
}

Language Language::from_index(std::size_t index) {
    return index < kCount ? Language(static_cast<Value>(index)) : Language(English);
}

std::string_view Language::code() const {
    return kCodes[value_];
}

namespace i18n_detail {

std::string_view lookup_in(std::span<const TextRow> rows, Language language, std::string_view key) {
    for (const TextRow& row : rows) {
        if (row.key != key)
            continue;
        const std::string_view text = row.texts[language.index()];
        return text.empty() ? row.texts[Language::English] : text;
    }
    return kMissingText;
}

}  // namespace i18n_detail

std::string_view i18n_lookup(Language language, std::string_view key) {
    return i18n_detail::lookup_in(i18n_detail::ui_text_rows(), language, key);
}

std::string fill_first_placeholder(std::string_view text, std::string_view value) {
    const std::size_t open = text.find('{');
    const std::size_t close = text.find('}');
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

std::string i18n_lookup_with2(Language language, std::string_view key, std::string_view first,
                              std::string_view second) {
    return fill_first_placeholder(i18n_lookup_with(language, key, first), second);
}

}  // namespace vantorel_core
