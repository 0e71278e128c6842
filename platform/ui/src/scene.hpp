#pragma once
// The display list of one frame, in paint order.

#include <atomic>
#include <cstdint>
#include <iterator>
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

    // Items [begin, old_end) of the list became [begin, new_end), the items around them left as they were.
    struct Edit {
        std::size_t begin = 0, old_end = 0, new_end = 0;
    };

    // A new list: its own generation, with no edits.
    void clear() {
        items_.clear();
        edits_.clear();
        dropped_edits_ = 0;
        generation_ = next_generation();
    }
    void push(Item item) { items_.push_back(std::move(item)); }
    const std::vector<Item>& items() const { return items_; }

    // Replaces items [begin, end) by `items` (taken from it) and notes the edit, so that a picture kept from
    // this generation repaints only where the edits changed it.
    void replace(std::size_t begin, std::size_t end, std::vector<Item>& items) {
        const auto first = items_.begin() + static_cast<std::ptrdiff_t>(begin);
        items_.erase(first, items_.begin() + static_cast<std::ptrdiff_t>(end));
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(begin), std::make_move_iterator(items.begin()),
                      std::make_move_iterator(items.end()));
        if (edits_.size() == kKeptEdits) {
            // A picture that missed this many edits compares the whole list instead.
            edits_.erase(edits_.begin());
            ++dropped_edits_;
        }
        edits_.push_back({begin, end, begin + items.size()});
        items.clear();
    }
    // Which list this is: every clear() starts a generation no other scene has had.
    std::uint64_t generation() const { return generation_; }
    // The edits since the clear, counted from the first; the oldest beyond the last kKeptEdits are dropped.
    std::size_t edit_count() const { return dropped_edits_ + edits_.size(); }
    // Edit number `n` (0 is the first since the clear), when it is still kept.
    const Edit* edit(std::size_t n) const {
        return n >= dropped_edits_ && n < edit_count() ? &edits_[n - dropped_edits_] : nullptr;
    }

  private:
    static std::uint64_t next_generation() {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }

    static constexpr std::size_t kKeptEdits = 16;

    std::vector<Item> items_;
    std::vector<Edit> edits_;
    std::size_t dropped_edits_ = 0;
    std::uint64_t generation_ = next_generation();
};

}  // namespace platform::ui
