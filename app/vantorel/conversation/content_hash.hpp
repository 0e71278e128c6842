#pragma once
// The 64-bit keys of texts, tables and lists in the window caches: SipHash-1-3 with zero keys over the
// content, with 0xFF after every text and 8-byte little-endian counts, so different contents cannot run
// together into the same bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversation/segment.hpp"

namespace vantorel::conversation {

// The bytes of `text` and then 0xFF.
std::uint64_t text_hash(std::string_view text);

// The header and rows of a table; its alignments take no part.
std::uint64_t table_hash(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows);

// The items of a list, led by the byte 1.
std::uint64_t list_hash(const std::vector<ListItem>& items);

}  // namespace vantorel::conversation
