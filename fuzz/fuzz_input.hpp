#pragma once
// Small helpers the fuzz targets share to cut one input into the pieces a parser is fed.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vantorel_fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : rest_(size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size)) {}

    bool empty() const { return rest_.empty(); }
    std::string_view rest() const { return rest_; }

    // The first byte (0 once the input is used up).
    std::uint8_t take_byte() {
        if (rest_.empty()) return 0;
        const auto byte = static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return byte;
    }

    // Everything up to the next line feed (which is dropped), or the rest.
    std::string_view take_line() {
        const std::size_t lf = rest_.find('\n');
        const std::string_view line = rest_.substr(0, lf);
        rest_.remove_prefix(lf == std::string_view::npos ? rest_.size() : lf + 1);
        return line;
    }

private:
    std::string_view rest_;
};

// Cuts `text` into pieces whose lengths come from `sizes` (each byte + 1, cycled), so a stream reader sees
// its input split at arbitrary points.
inline std::vector<std::string_view> split_by_sizes(std::string_view text, std::string_view sizes) {
    std::vector<std::string_view> pieces;
    std::size_t next = 0;
    while (!text.empty()) {
        std::size_t length = 1;
        if (!sizes.empty()) length = static_cast<std::uint8_t>(sizes[next++ % sizes.size()]) + 1;
        else length = text.size();
        pieces.push_back(text.substr(0, length));
        text.remove_prefix(std::min(length, text.size()));
    }
    return pieces;
}

}  // namespace vantorel_fuzz
