#include "platform/ui/painted_text.hpp"

#include <variant>

#include "scene.hpp"

namespace platform::ui {

bool shows_cut_text(const Window& window, const ElementInfo& element) {
    const Bounds& b = element.bounds;
    for (const Scene::Item& item : window.scene().items()) {
        const auto* painted = std::get_if<Scene::Text>(&item.primitive);
        if (painted && painted->shaped && painted->shaped->ellipsized && painted->origin.x >= b.left() &&
            painted->origin.x <= b.right() && painted->origin.y >= b.top() && painted->origin.y <= b.bottom()) {
            return true;
        }
    }
    return false;
}

}  // namespace platform::ui
