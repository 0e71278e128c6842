// The readers of git's output behind the review tab: the NUL-separated numstat listing, the line-based one
// and a unified diff. Every name read from the NUL form is bytes of the input, and every diff line's text
// is a piece of it.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input.hpp"
#include "vantorel_core/text/diff.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantorel_fuzz::FuzzInput input(data, size);
    const std::string_view text = input.rest();
    for (const vantorel_core::NumstatEntry& entry : vantorel_core::parse_numstat_z(text)) {
        if (entry.path.empty() || text.find(entry.path) == std::string_view::npos) std::abort();
        if (!entry.old_path.empty() && text.find(entry.old_path) == std::string_view::npos) std::abort();
    }
    (void)vantorel_core::parse_numstat(text);
    const auto lines = vantorel_core::parse_diff_lines(text);
    for (const vantorel_core::DiffLine& line : lines)
        if (text.find(line.text) == std::string_view::npos) std::abort();
    (void)vantorel_core::pair_diff_lines(lines);
    return 0;
}
