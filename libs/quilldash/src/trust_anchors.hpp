#pragma once
// The public web root certificates the loader trusts, built in from Debian's ca-certificates at build time.

#include <string_view>

namespace quilldash::detail {

// Concatenated PEM certificates.
std::string_view public_trust_anchors();

}  // namespace quilldash::detail
