#pragma once
// The rows that scrolled off the top of the main screen, at most a fixed number, the oldest dropped.
// Kept compact: a cell is a small record whose text lives in one string per row, and a row's trailing
// blank cells are not stored (a missing cell reads as a blank). When full, the oldest row's storage is
// reused for the newest, so a busy terminal allocates nothing once its scrollback is full.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/snapshot.hpp"

namespace terminal::detail {

struct StoredCell {
    enum Flags : std::uint8_t { Bold = 1, Inverse = 2, WideContinuation = 4 };

    TerminalColor fg;
    TerminalColor bg;
    std::uint8_t flags = 0;
    std::uint8_t text_size = 0;  // 0 for an empty cell
    std::uint32_t text_begin = 0;
};

struct StoredRow {
    std::string text;
    std::vector<StoredCell> cells;

    std::string_view cell_text(const StoredCell& cell) const {
        return std::string_view(text).substr(cell.text_begin, cell.text_size);
    }
};

class ScrollbackRing {
  public:
    explicit ScrollbackRing(std::size_t limit) : limit_(limit) {}

    // The row to fill with the newest line: a new one, or the oldest one emptied once the ring is full.
    StoredRow& push();

    std::size_t size() const { return rows_.size(); }
    // Row 0 is the oldest held.
    const StoredRow& row(std::size_t index) const { return rows_[(oldest_ + index) % rows_.size()]; }

  private:
    std::size_t limit_;
    std::vector<StoredRow> rows_;
    std::size_t oldest_ = 0;
};

}  // namespace terminal::detail
