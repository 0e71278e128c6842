#pragma once
// A cheap fingerprint of a text, the key of the one-entry layout caches of the window's text input and of the
// editor's line table.

#include <cstdint>
#include <string_view>

namespace vantorel::dialogs {

// A 64-bit fingerprint of a text that reads its length and five of its bytes, so it costs the same for any
// length. Equal fingerprints do not prove equal texts: a cache keyed by it compares the texts as well.
// The empty text gives 0.
std::uint64_t text_fingerprint(std::string_view text);

}  // namespace vantorel::dialogs
