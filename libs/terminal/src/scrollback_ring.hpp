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

// The attributes shared by a run of neighbouring cells, from `first_col` up to the next run.
struct AttributeRun {
    enum Flags : std::uint8_t { Bold = 1, Inverse = 2 };

    std::uint32_t first_col = 0;
    TerminalColor fg;
    TerminalColor bg;
    std::uint8_t flags = 0;
};

// One row: the cells' texts side by side (an empty cell as a space, the second half of a wide
// character as nothing, so its size is 0), their sizes when any cell is not a single byte, and the
// attribute runs.
// Output is mostly ASCII in few colours, so a row costs little more than its text.
struct StoredRow {
    std::string text;
    std::vector<std::uint8_t> sizes;  // bytes of each cell's text; empty when every cell has one byte
    std::vector<AttributeRun> runs;
    std::uint32_t cell_count = 0;

    void clear() {
        text.clear();
        sizes.clear();
        runs.clear();
        cell_count = 0;
    }

    // Calls `visit(text, run)` for every cell in column order; the second half of a wide character has
    // the empty text.
    template <class Visit>
    void for_each_cell(Visit&& visit) const {
        std::size_t offset = 0;
        std::size_t run = 0;
        for (std::uint32_t col = 0; col < cell_count; ++col) {
            while (run + 1 < runs.size() && runs[run + 1].first_col <= col)
                ++run;
            const std::size_t size = sizes.empty() ? 1 : sizes[col];
            visit(std::string_view(text).substr(offset, size), runs[run]);
            offset += size;
        }
    }
};

class ScrollbackRing {
  public:
    explicit ScrollbackRing(std::size_t limit) : limit_(limit) {}

    // The row to fill with the newest line: a new one, or the oldest one emptied once the ring is full.
    StoredRow& push();

    // Forgets every row.
    void clear();

    std::size_t size() const { return rows_.size(); }
    // Row 0 is the oldest held.
    const StoredRow& row(std::size_t index) const { return rows_[(oldest_ + index) % rows_.size()]; }

  private:
    std::size_t limit_;
    std::vector<StoredRow> rows_;
    std::size_t oldest_ = 0;
};

}  // namespace terminal::detail
