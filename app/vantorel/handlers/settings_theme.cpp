/*
 * Keeps cached text in step with the process-wide theme: emptying the caches also records the
 * theme they will be filled under, and a later mismatch with the current theme empties them again.
 */
#include "handlers/settings_handlers.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/text/theme.hpp"

namespace vantorel::shell {

void RootView::empty_text_caches() {
    segment_cache.clear();
    markdown_cache.clear();
    table_cache.clear();
    selectable_text_cache.clear();
    parted_text_cache.clear();
    caches_theme = vantorel_core::current_theme();
}

void RootView::follow_current_theme() {
    if (caches_theme != vantorel_core::current_theme()) empty_text_caches();
}

}  // namespace vantorel::shell

namespace vantorel::handlers {

void select_theme(RootView& view, std::string_view theme_id) {
    vantorel_core::set_theme(theme_id);
    // Must come after set_theme: emptied earlier, the caches would record the old theme and be
    // emptied once more at the next comparison.
    view.empty_text_caches();
    view.save_ui_settings();
}

}  // namespace vantorel::handlers
