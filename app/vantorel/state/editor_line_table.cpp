#include "state/editor_line_table.hpp"

#include <algorithm>
#include <cstring>

#include "state/text_fingerprint.hpp"

namespace vantorel::panes {

namespace {

// Lines of source text are rarely shorter than this; the guess only sizes the first allocation.
constexpr std::size_t kTypicalLineBytes = 40;

}  // namespace

LineStarts build_line_starts(std::string_view text) {
    LineStarts starts;
    starts.reserve(text.size() / kTypicalLineBytes + 1);
    starts.push_back(0);
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* at = begin; at < end;) {
        const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        if (!found) break;
        at = static_cast<const char*>(found) + 1;
        starts.push_back(static_cast<std::size_t>(at - begin));
    }
    return starts;
}

std::shared_ptr<const LineStarts> cached_line_starts(EditorLineCache& cache, std::string_view text) {
    const std::uint64_t fingerprint = dialogs::text_fingerprint(text);
    // The fingerprint samples five bytes only: an edit that keeps the length and those bytes (a selected
    // character replaced by "\n") leaves it as it was. The comparison of the whole text catches that.
    if (cache.starts && fingerprint == cache.fingerprint && text == cache.text)
        return cache.starts;
    cache.starts = std::make_shared<const LineStarts>(build_line_starts(text));
    cache.fingerprint = fingerprint;
    cache.text.assign(text);
    return cache.starts;
}

std::size_t line_of_offset(const LineStarts& starts, std::size_t offset) {
    const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
    return after == starts.begin() ? 0 : static_cast<std::size_t>(after - starts.begin()) - 1;
}

}  // namespace vantorel::panes
