#pragma once
// SipHash-1-3 (one compression round, three finalisation rounds) with two 64-bit keys.

#include <cstdint>
#include <string_view>

namespace vantorel_core {

std::uint64_t siphash13(std::uint64_t key0, std::uint64_t key1, std::string_view bytes);

// The same hash fed piece by piece, so a key over several texts and counts needs no joined buffer. However the
// input is split, `finish` equals `siphash13` of all the bytes written, in order.
class SipHasher13 {
public:
    SipHasher13(std::uint64_t key0 = 0, std::uint64_t key1 = 0);

    void write(std::string_view bytes);
    void write_u8(std::uint8_t byte);
    // Eight bytes, little-endian.
    void write_u64_le(std::uint64_t value);
    // The hash of everything written so far; the hasher stays usable.
    std::uint64_t finish() const;

private:
    void compress(std::uint64_t word);

    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint64_t tail_ = 0;       // the bytes of the unfinished word, little-endian
    unsigned tail_bytes_ = 0;      // 0 to 7
    std::uint64_t length_ = 0;     // bytes written in all
};

}  // namespace vantorel_core
