#include "vantorel_core/state/palette.hpp"

#include <algorithm>
#include <cstdint>

#include "fuzzy/matcher.hpp"
#include "vantorel_core/state/selection_wrap.hpp"
#include "vantorel_core/state/app_state.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel_core {

std::vector<std::size_t> AppState::palette_matches() const {
    struct Scored {
        std::size_t row;
        std::int32_t score;
    };
    // Only whether a row matches and how well matter here, so the score-only path is enough.
    fuzzy::FuzzyQuery query(palette_query);
    std::vector<Scored> scored;
    scored.reserve(kPaletteCommands.size());
    for (std::size_t row = 0; row < kPaletteCommands.size(); ++row) {
        const std::optional<std::int32_t> built_in = query.score(kPaletteCommands[row].label);
        const std::optional<std::int32_t> shown = query.score(i18n_lookup(language, kPaletteCommands[row].title_key));
        if (built_in || shown)
            scored.push_back({row, std::max(built_in.value_or(INT32_MIN), shown.value_or(INT32_MIN))});
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const Scored& a, const Scored& b) { return a.score > b.score; });
    std::vector<std::size_t> rows;
    rows.reserve(scored.size());
    for (const Scored& entry : scored)
        rows.push_back(entry.row);
    return rows;
}

void AppState::move_palette_selection(std::int32_t delta) {
    std::size_t count = palette_matches().size();
    if (count > 0)
        palette_selection = wrapped_selection(palette_selection, delta, count);
}

std::size_t AppState::run_palette_selection() {
    std::vector<std::size_t> rows = palette_matches();
    if (rows.empty())
        return kPaletteNothingRan;
    std::size_t code = rows[std::min(palette_selection, rows.size() - 1)];
    palette_open = false;
    palette_marked_range.reset();
    switch (code) {
        case kPaletteToggleTerminal:
            terminal_open = !terminal_open;
            break;
        case kPaletteToggleSidePanel:
            side_panel_open = !side_panel_open;
            break;
        case kPaletteReview:
            open_review_tab();
            break;
        case kPaletteOpenSettings:
            settings_open = true;
            break;
        default:  // kPaletteOpenProject, kPaletteNewSession and kPaletteForkSession: the caller opens the
                  // folder chooser, starts the session (which stops a turn still running in the pane first)
                  // or forks it (saving the conversation left behind)
            break;
    }
    return code;
}

void AppState::open_review_tab() {
    side_panel_tab = 1;
    side_panel_open = true;
    review_refresh_asked = true;
}

}  // namespace vantorel_core
