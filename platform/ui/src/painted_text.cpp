/*
 * Reads back from the window's scene how an element's text was painted: whether text within its
 * bounds was cut, and the string as it appears, ellipsis included.
 */
#include "platform/ui/painted_text.hpp"

#include <variant>

#include "scene.hpp"

namespace platform::ui {

namespace {

// Tests only the origin, edges included, so the text may run past the bounds; true also means
// `shaped` is non-null, which both callers rely on.
bool painted_inside(const Scene::Text& painted, const Bounds& b) {
    return painted.shaped && painted.origin.x >= b.left() && painted.origin.x <= b.right() &&
           painted.origin.y >= b.top() && painted.origin.y <= b.bottom();
}

}  // namespace

// Text is not compared with the element's own, so an overlay's cut text inside the bounds counts
// too.
bool shows_cut_text(const Window& window, const ElementInfo& element) {
    for (const Scene::Item& item : window.scene().items()) {
        const auto* painted = std::get_if<Scene::Text>(&item.primitive);
        if (painted && painted_inside(*painted, element.bounds) && painted->shaped->ellipsized) return true;
    }
    return false;
}

std::string shown_text(const Window& window, const ElementInfo& element) {
    for (const Scene::Item& item : window.scene().items()) {
        const auto* painted = std::get_if<Scene::Text>(&item.primitive);
        // An overlay's text stands over texts painted before it: the element's own text is the one it holds.
        if (!painted || !painted_inside(*painted, element.bounds) || painted->shaped->text != element.text) continue;
        const ShapedText& shaped = *painted->shaped;
        if (!shaped.ellipsized) return shaped.text;
        // The ellipsis replaces [cut_start, cut_end): "abcdefgh" with 3 and 6 gives "abc…gh".
        return shaped.text.substr(0, shaped.cut_start) + "…" + shaped.text.substr(shaped.cut_end);
    }
    return {};
}

}  // namespace platform::ui
