#pragma once
// The Pango side of the text system, shared by measuring and painting.

#include <pango/pangocairo.h>

#include <map>
#include <string>
#include <tuple>

#include "quilldash/text.hpp"

namespace quilldash {

struct TextSystem::Impl {
    PangoFontMap* font_map = nullptr;
    PangoContext* context = nullptr;
    // Layouts already shaped in this render, by text, size, weight and family: words repeat, and measuring and
    // painting lay out the same texts.
    std::map<std::tuple<std::string, float, bool, bool>, PangoLayout*> layouts;
};

namespace detail {

// The font size Pango is given: sizes it cannot lay out are brought into 1..4096 px.
float shaping_size(float font_size);

// A layout of `text` 2000 px wide that wraps there, with no alignment; owned by the text system.
PangoLayout* layout_for(TextSystem& system, const std::string& text, float font_size, bool bold, bool monospace);

}  // namespace detail
}  // namespace quilldash
