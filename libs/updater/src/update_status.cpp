/*
 * Builds failure messages from the Korean catalogue and translates them when they are shown. A
 * message travels as finished Korean text without its key, so translation has to recognise it by
 * comparing it with the catalogue.
 */
#include "updater/update_status.hpp"

namespace updater {
namespace {

using vantorel_core::Language;

// Failures that wrap another: their one placeholder ends the text.
constexpr std::string_view kWrappingKeys[] = {"update.fail.apply", "update.fail.restart"};

// Failures complete in themselves.
constexpr std::string_view kPlainKeys[] = {
    "update.fail.download_request",  "update.fail.body_read",    "update.fail.integrity",
    "update.fail.no_install_folder", "update.fail.temp_folder",  "update.fail.installer_write",
    "update.fail.script_write",      "update.fail.helper_start",  "update.fail.stalled",
};

}  // namespace

std::string update_failure_text(std::string_view key, std::string_view inner) {
    const std::string_view text = vantorel_core::i18n_lookup(Language::Korean, key);
    return text.find('{') == std::string_view::npos ? std::string(text)
                                                   : vantorel_core::fill_first_placeholder(text, inner);
}

std::string shown_update_failure(std::string_view text, Language language) {
    if (language == Language::Korean)
        return std::string(text);
    for (const std::string_view key : kWrappingKeys) {
        const std::string_view shape = vantorel_core::i18n_lookup(Language::Korean, key);
        const std::string_view prefix = shape.substr(0, shape.find('{'));
        // A wrapping text needs words before its placeholder: that prefix identifies it, and
        // removing it shortens the text so the recursion ends. A staging failure inside the
        // "apply" text is thus translated in two passes, outer words first matched, then the inner
        // message.
        if (text.size() > prefix.size() && text.starts_with(prefix))
            return vantorel_core::fill_first_placeholder(
                vantorel_core::i18n_lookup(language, key),
                shown_update_failure(text.substr(prefix.size()), language));
    }
    // Text that matches no listed key is shown unchanged.
    return vantorel_core::i18n_refill(text, Language::Korean, language, kPlainKeys)
        .value_or(std::string(text));
}

}  // namespace updater
