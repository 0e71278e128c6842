/*
 * Streams content into a hasher created anew in each call, so a key depends on nothing but the
 * content and the order of the writes; moving or dropping a write changes the keys.
 */
#include "conversation/content_hash.hpp"

#include "vantorel_core/text/siphash.hpp"

namespace vantorel::conversation {

namespace {

void write_text(vantorel_core::SipHasher13& hasher, std::string_view text) {
    hasher.write(text);
    // Valid UTF-8 never holds this byte, so the cells "ab", "c" (61 62 FF 63 FF) and "a", "bc" (61
    // FF 62 63 FF) stay apart.
    hasher.write_u8(0xFF);
}

}  // namespace

std::uint64_t text_hash(std::string_view text) {
    vantorel_core::SipHasher13 hasher;
    write_text(hasher, text);
    return hasher.finish();
}

std::uint64_t table_hash(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows) {
    vantorel_core::SipHasher13 hasher;
    hasher.write_u64_le(header.size());
    for (const std::string& cell : header) write_text(hasher, cell);
    hasher.write_u64_le(rows.size());
    for (const std::vector<std::string>& row : rows) {
        // Rows may differ in width: without this count, {a, b}, {c} and {a}, {b, c} would write
        // the same bytes.
        hasher.write_u64_le(row.size());
        for (const std::string& cell : row) write_text(hasher, cell);
    }
    return hasher.finish();
}

std::uint64_t list_hash(const std::vector<ListItem>& items) {
    vantorel_core::SipHasher13 hasher;
    hasher.write_u8(1);
    hasher.write_u64_le(items.size());
    for (const ListItem& item : items) {
        hasher.write_u64_le(item.level);
        write_text(hasher, item.marker);
        write_text(hasher, item.text);
    }
    return hasher.finish();
}

}  // namespace vantorel::conversation
