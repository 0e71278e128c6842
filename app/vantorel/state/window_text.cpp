/*
 * Copies the entry `i18n_lookup` finds for the view's language into a string of its own.
 */
#include "state/window_text.hpp"

#include "state/root_view.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::shell {

std::string window_text(const RootView& view, std::string_view key) {
    return std::string(vantorel_core::i18n_lookup(view.language, key));
}

}  // namespace vantorel::shell
