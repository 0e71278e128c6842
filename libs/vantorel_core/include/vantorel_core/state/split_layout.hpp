#pragma once
// The six fixed arrangements of a window's agent panes, their stored names, the grid cells of each
// pane slot, and the neighbour search behind Ctrl+Alt+arrow focus moves.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vantorel_core {

// The area of one pane slot on the layout's grid (2 rows by 2 columns; 2 by 3 for three columns).
struct PaneCell {
    std::uint8_t row = 0;
    std::uint8_t column = 0;
    std::uint8_t row_span = 1;
    std::uint8_t column_span = 1;

    bool operator==(const PaneCell&) const = default;
};

enum class PaneDirection : std::uint8_t { Up = 0, Down = 1, Left = 2, Right = 3 };

class SplitLayout {
  public:
    enum Value : std::uint8_t {
        Single = 0,
        LeftRight = 1,
        TopBottom = 2,
        Quad = 3,
        LeftStackRight = 4,  // two stacked panes on the left, one full-height pane on the right
        ThreeColumn = 5,
    };

    constexpr SplitLayout(Value value = Single) : value_(value) {}
    constexpr Value value() const { return value_; }
    constexpr bool operator==(const SplitLayout&) const = default;

    // Exact, case-sensitive names as stored under `split_layout`; none for anything else.
    static std::optional<SplitLayout> from_name(std::string_view name);
    std::string_view name() const;

    // One cell per pane slot, in slot order.
    std::span<const PaneCell> cells() const;
    std::size_t pane_count() const { return cells().size(); }

    // The slot whose cell contains the grid square next to the top-left square of `slot`'s cell in
    // `direction`; none at the grid's edge, for an unknown slot, or when that square is `slot`'s own.
    std::optional<std::size_t> neighbor(std::size_t slot, PaneDirection direction) const;

  private:
    Value value_;
};

// Every layout in value order, as the split-layout chooser lists them.
inline constexpr std::array<SplitLayout, 6> kAllSplitLayouts = {
    SplitLayout::Single, SplitLayout::LeftRight,      SplitLayout::TopBottom,
    SplitLayout::Quad,   SplitLayout::LeftStackRight, SplitLayout::ThreeColumn,
};

}  // namespace vantorel_core
