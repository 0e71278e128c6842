#pragma once
// A value that a canvas reads while it paints (a caret's blink phase), kept outside the element tree: a new
// value costs the window a repaint of the canvases that read it, inside the boxes they painted, instead of a
// frame of the whole tree. The window compares each cell's version with the one its last paint read, so a
// cell that nothing painted with costs nothing. Cells belong to the UI thread.

#include <cstdint>
#include <memory>
#include <utility>

namespace platform::ui {

class PaintContext;

namespace detail {
struct PaintCellSlot {
    std::uint64_t version = 0;  // rises with every change of the value
};
}  // namespace detail

template <class T>
class PaintCell {
  public:
    PaintCell() : slot_(std::make_shared<Slot>()) {}
    explicit PaintCell(T value) : slot_(std::make_shared<Slot>()) { slot_->value = std::move(value); }

    const T& get() const { return slot_->value; }
    // True when the value changed; the windows that painted with the old value then repaint what read it.
    bool set(T value) {
        if (slot_->value == value) return false;
        slot_->value = std::move(value);
        ++slot_->version;
        return true;
    }

  private:
    friend class PaintContext;
    struct Slot : detail::PaintCellSlot {
        T value{};
    };
    std::shared_ptr<Slot> slot_;
};

}  // namespace platform::ui
