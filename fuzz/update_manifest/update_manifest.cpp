// The release manifest as the download host sends it, and the version texts it carries. The first byte
// picks the reader.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input.hpp"
#include "updater/download.hpp"
#include "updater/manifest.hpp"
#include "updater/update_check.hpp"
#include "updater/version.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantorel_fuzz::FuzzInput input(data, size);
    const std::uint8_t kind = input.take_byte();
    const std::string_view text = input.rest();
    if (kind % 2 == 0) {
        auto info = updater::parse_manifest(text, "linux-x86_64");
        // A release that was read carries its resolved version: the entry's own when it has one.
        if (info && info.value() && info.value()->release.version &&
            info.value()->version != *info.value()->release.version)
            std::abort();
        if (!info && info.error().message.empty()) std::abort();
        // A release the check offers carries a version that reads as one and a digest that can verify.
        const updater::FetchInterface fetch = [&](const std::string&) -> vantorel_core::Result<std::string> {
            return std::string(text);
        };
        auto found = updater::check_for_update("0.0.1", "linux-x86_64", "https://dl.test/m.json", fetch);
        if (found && found.value() &&
            (!updater::is_readable_version(found.value()->version) ||
             !updater::is_sha256_digest(found.value()->release.sha256)))
            std::abort();
    } else {
        // Blanks around the text never change the version it reads as.
        const auto triple = updater::parse_version(text);
        if (updater::parse_version(" " + std::string(text) + "\n") != triple) std::abort();
        if (updater::is_readable_version(" " + std::string(text) + "\n") != updater::is_readable_version(text))
            std::abort();
    }
    return 0;
}
