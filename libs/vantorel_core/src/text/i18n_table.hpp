#pragma once
// The layout of the UI text tables, shared by the lookup, the compiled tables and the tests.

#include <array>
#include <span>
#include <string_view>

#include "vantorel_core/text/i18n.hpp"

namespace vantorel_core::i18n_detail {

// One key with its text in every language, in language index order. An empty text means "not translated".
struct TextRow {
    std::string_view key;
    std::array<std::string_view, Language::kCount> texts;
};

// The compiled tables: the frame, dialog and settings texts, and the texts of the window's notices, error lines,
// planner, sidebar and dashboard (i18n_texts_shown.cpp). `ui_text_rows` joins both, built once.
std::span<const TextRow> core_text_rows();
std::span<const TextRow> shown_text_rows();
std::span<const TextRow> ui_text_rows();

// The lookup over any table: the language's text, else the English text, else `kMissingText`.
std::string_view lookup_in(std::span<const TextRow> rows, Language language, std::string_view key);

}  // namespace vantorel_core::i18n_detail
