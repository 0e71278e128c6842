/*
 * Lays a table out as lines of padded cells and keeps the styled result in a cache. Each cell is
 * first reduced to its display text and measured, since a column's width must be known over the
 * header and all rows before the first line can be written. The grid is then built as one string,
 * styled as a whole and searched for bare links, so highlight and link ranges count from the start
 * of the grid, not of a cell.
 */
#include "conversation/table_grid.hpp"

#include <algorithm>

#include "base/shown_text.hpp"
#include "base/utf8.hpp"
#include "conversation/content_hash.hpp"
#include "conversation/inline_markdown.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::conversation {

namespace {

constexpr std::size_t kMinColumnWidth = 3;
constexpr std::string_view kCellSeparator = " │ ";
constexpr std::string_view kRule = "─";
constexpr std::string_view kRuleCrossing = "─┼─";

struct Cell {
    std::string text;
    std::size_t chars = 0;  // as drawn: a character shown as a mark is as wide as the mark
};

std::vector<Cell> display_cells(const std::vector<std::string>& cells) {
    std::vector<Cell> out;
    out.reserve(cells.size());
    for (const std::string& cell : cells) {
        std::string text = style_inline_markdown(cell).text;
        // Counting the text itself is enough when no character is replaced by a mark. Otherwise
        // the shown form is counted, while the cell still keeps its own text.
        const std::size_t chars = vantorel_core::shows_as_is(text, vantorel_core::LineBreaks::Keep)
                                      ? vantorel_core::char_count(text)
                                      : vantorel_core::char_count(
                                            vantorel_core::shown_text(text, vantorel_core::LineBreaks::Keep));
        out.push_back({std::move(text), chars});
    }
    return out;
}

// A null `cell` stands for a column the row lacks and gives spaces only. The `min` keeps the
// unsigned subtraction from wrapping: width 5 with 2 characters adds three spaces, width 3 with 5
// adds none.
void append_cell(std::string& out, const Cell* cell, std::size_t width) {
    std::size_t chars = 0;
    if (cell != nullptr) {
        out.append(cell->text);
        chars = cell->chars;
    }
    out.append(width - std::min(width, chars), ' ');
}

}  // namespace

std::string render_table_segment(const std::vector<std::string>& header,
                                 const std::vector<std::vector<std::string>>& rows) {
    const std::vector<Cell> head = display_cells(header);
    std::vector<std::vector<Cell>> body;
    body.reserve(rows.size());
    std::size_t columns = head.size();
    for (const auto& row : rows) {
        body.push_back(display_cells(row));
        // A body row may be longer than the header, so the longest row sets the column count.
        columns = std::max(columns, row.size());
    }
    std::vector<std::size_t> widths(columns, kMinColumnWidth);
    for (std::size_t c = 0; c < head.size(); ++c) widths[c] = std::max(widths[c], head[c].chars);
    for (const auto& row : body)
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].chars);

    std::string grid;
    for (std::size_t c = 0; c < head.size(); ++c) {
        if (c != 0) grid.append(kCellSeparator);
        append_cell(grid, &head[c], widths[c]);
    }
    grid.push_back('\n');
    // The crossing is as wide as the cell separator, which keeps the rule aligned: widths 3 and 4
    // give 3 + 3 + 4 = 10 characters, as in a full body line.
    for (std::size_t c = 0; c < columns; ++c) {
        if (c != 0) grid.append(kRuleCrossing);
        for (std::size_t i = 0; i < widths[c]; ++i) grid.append(kRule);
    }
    for (const auto& row : body) {
        // The line feed goes before each row, so the grid ends without one.
        grid.push_back('\n');
        for (std::size_t c = 0; c < columns; ++c) {
            if (c != 0) grid.append(kCellSeparator);
            append_cell(grid, c < row.size() ? &row[c] : nullptr, widths[c]);
        }
    }
    return grid;
}

std::shared_ptr<const TableRender> cached_table(TableCache& cache, const segment::Table& table) {
    const std::uint64_t key = table_hash(table.header, table.rows);
    if (auto hit = cache.get(key)) return hit;
    TableRender render;
    render.grid_text = render_table_segment(table.header, table.rows);
    render.styled = style_inline_markdown(render.grid_text);
    std::vector<LinkSpan> bare = find_link_spans(render.styled.text);
    render.styled.links.insert(render.styled.links.end(), std::make_move_iterator(bare.begin()),
                               std::make_move_iterator(bare.end()));
    auto shared = std::make_shared<const TableRender>(std::move(render));
    cache.insert(key, shared);
    return shared;
}

}  // namespace vantorel::conversation
