#pragma once
// A table shown and copied as a plain-text grid: columns padded to their widest cell (in characters as
// drawn, where a hidden character shows as its mark; at least 3), " │ " between cells, a rule line of "─"
// with "─┼─" crossings under the header. The cells keep their own bytes.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "conversation/render_cache.hpp"
#include "conversation/segment.hpp"
#include "conversation/styled_text.hpp"

namespace vantorel::conversation {

// 2 + rows lines joined by line feeds. Cells show their display text (inline markup removed); every body line
// has all columns, the header line stops after its own last cell. Alignments are not applied.
std::string render_table_segment(const std::vector<std::string>& header,
                                 const std::vector<std::vector<std::string>>& rows);

// A table as the timeline draws it: the grid and its styled form with the bare links found in it.
struct TableRender {
    std::string grid_text;
    StyledText styled;
};

using TableCache = RenderCache<TableRender>;
inline constexpr std::size_t kTableSweepThreshold = 512;

// The table's render from the cache under `table_hash`, or built and stored. Tables that differ only in
// their alignments share one entry.
std::shared_ptr<const TableRender> cached_table(TableCache& cache, const segment::Table& table);

}  // namespace vantorel::conversation
