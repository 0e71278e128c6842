#pragma once
// The editor's line-start table: 0, then the offset just after every "\n", in text order; line k runs from
// entry k to the next entry's "\n" (the last line to the text's end). A text ending in "\n" has a last,
// empty line, and an empty text has one empty line.
//
// A frame asks the cache for the table of the buffer's text. The table is built again only when the text
// changed; it is shared (never changed once built) by the cache and by every line item of the frame.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel::panes {

using LineStarts = std::vector<std::size_t>;

// A line of the editor text: its start offset and its end (the offset of its "\n", or the text end).
struct EditorLineBounds {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const EditorLineBounds&) const = default;
};

struct EditorLineCache {
    std::uint64_t fingerprint = 0;  // the quick first check of the text below
    std::string text;               // the text the table was built from
    std::shared_ptr<const LineStarts> starts;
};

LineStarts build_line_starts(std::string_view text);

// The table of `text`: the cached one while `text` is byte for byte the text it was built from, else a
// new one, which then replaces it in the cache.
std::shared_ptr<const LineStarts> cached_line_starts(EditorLineCache& cache, std::string_view text);

// The line that holds `offset`: the last line whose start is not past it (0 for an empty table).
std::size_t line_of_offset(const LineStarts& starts, std::size_t offset);

}  // namespace vantorel::panes
