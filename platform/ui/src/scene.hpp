#pragma once
// The display list of one frame, in paint order.

#include <memory>
#include <variant>
#include <vector>

#include "platform/ui/element.hpp"
#include "text_system.hpp"

namespace platform::ui {

class Scene {
  public:
    struct Quad {
        Bounds bounds;
        std::optional<Color> background;
        Sides<float> border;
        Color border_color;
        Corners<float> radii;
    };
    struct Shadow {
        Bounds box;
        Corners<float> radii;
        BoxShadow shadow;
    };
    struct Text {
        std::shared_ptr<ShapedText> shaped;
        Point origin;
        Color color;
    };
    struct Picture {
        std::shared_ptr<const Image> image;
        Bounds bounds;
        Corners<float> radii;
    };
    struct Vector {
        std::shared_ptr<const Path> path;
        Point origin;
        PathStyle style;
    };
    struct Item {
        std::variant<Quad, Shadow, Text, Picture, Vector> primitive;
        Bounds mask;  // clip rectangle, window coordinates
        float opacity = 1;
    };

    void clear() { items_.clear(); }
    void push(Item item) { items_.push_back(std::move(item)); }
    const std::vector<Item>& items() const { return items_; }

  private:
    std::vector<Item> items_;
};

}  // namespace platform::ui
