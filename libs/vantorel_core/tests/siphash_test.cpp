#include "vantorel_core/text/siphash.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vantorel_core {
namespace {

std::string sample_bytes(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    return s;
}

// Every split of the input into two or three writes gives the one-shot hash, for lengths around the word size.
TEST(SipHasher13, AnySplitEqualsOneShot) {
    for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 64u}) {
        const std::string bytes = sample_bytes(n);
        const std::uint64_t expected = siphash13(0x0706050403020100ULL, 0x0F0E0D0C0B0A0908ULL, bytes);
        for (std::size_t a = 0; a <= n; ++a) {
            for (std::size_t b = a; b <= n; ++b) {
                SipHasher13 h(0x0706050403020100ULL, 0x0F0E0D0C0B0A0908ULL);
                h.write(std::string_view(bytes).substr(0, a));
                h.write(std::string_view(bytes).substr(a, b - a));
                h.write(std::string_view(bytes).substr(b));
                ASSERT_EQ(h.finish(), expected) << "n=" << n << " a=" << a << " b=" << b;
            }
        }
    }
}

TEST(SipHasher13, CountsAndSingleBytesAreLittleEndianBytes) {
    SipHasher13 h;
    h.write("ab");
    h.write_u64_le(0x0102030405060708ULL);
    h.write_u8(0xFF);
    const std::string joined = std::string("ab") + "\x08\x07\x06\x05\x04\x03\x02\x01" + "\xFF";
    EXPECT_EQ(h.finish(), siphash13(0, 0, joined));
    // finish leaves the hasher usable: more input extends the same stream.
    h.write("z");
    EXPECT_EQ(h.finish(), siphash13(0, 0, joined + "z"));
}

}  // namespace
}  // namespace vantorel_core
