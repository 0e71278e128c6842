#pragma once
// How long the installer download waits for the next byte before it gives up.

#include <chrono>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "updater/download.hpp"

namespace updater {

// A download that received nothing for this long fails with "update.fail.stalled".
inline constexpr std::chrono::milliseconds download_read_idle_limit{60'000};

// `download_and_verify` with the read-idle limit given (the connect limit stays 15 s).
vantorel_core::Result<std::string> download_and_verify_within(const std::string& url, std::string_view expected_sha256,
                                                              const ProgressCallback& progress,
                                                              std::chrono::milliseconds read_idle,
                                                              const CancelCheck& cancelled = {});

}  // namespace updater
