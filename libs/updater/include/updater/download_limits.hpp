#pragma once
// How long the installer download waits for the next byte before it gives up.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "updater/download.hpp"

namespace updater {

// A download that received nothing for this long fails with "update.fail.stalled".
inline constexpr std::chrono::milliseconds download_read_idle_limit{60'000};

// The longest installer taken: far above any release of the program, and small enough that a body without
// end cannot take the machine's memory.
inline constexpr std::uint64_t download_body_limit = 512ULL * 1024 * 1024;
// The most redirects a download follows.
inline constexpr int download_redirect_limit = 5;

// `download_and_verify` with the read-idle limit and the body limit given (the connect limit stays 15 s).
vantorel_core::Result<std::string> download_and_verify_within(const std::string& url, std::string_view expected_sha256,
                                                              const ProgressCallback& progress,
                                                              std::chrono::milliseconds read_idle,
                                                              const CancelCheck& cancelled = {},
                                                              std::uint64_t body_limit = download_body_limit);

}  // namespace updater
