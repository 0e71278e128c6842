#pragma once
// The installer download, verified against the manifest's SHA-256 digest.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace updater {

// Called after every chunk with the bytes received so far and the announced length, if any.
using ProgressCallback = std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)>;

// Asked while the download waits and after every chunk; true ends it. Empty: never.
using CancelCheck = std::function<bool()>;

// The body of `url` when its digest matches `expected_sha256`. A download `cancelled` ended fails with the
// request's reason within about 100 ms, also while the server sends nothing. Redirects are followed to https
// addresses only, at most 5 of them; a body longer than `download_body_limit` fails as unreadable.
vantorel_core::Result<std::string> download_and_verify(const std::string& url, std::string_view expected_sha256,
                                                       const ProgressCallback& progress,
                                                       const CancelCheck& cancelled = {});

// Whether the SHA-256 of `bytes` is the expected digest: 64 hexadecimal digits in either case, white
// space around them allowed.
bool sha256_matches(std::string_view bytes, std::string_view expected);
// Whether `text` is such a digest at all (64 hexadecimal digits, white space around them allowed).
bool is_sha256_digest(std::string_view text);

}  // namespace updater
