/*
 * Hashes bytes to 64 bits under a two-word key with SipHash-1-3: one round for each eight-byte
 * word and three to finish. siphash13 takes the whole input at once, while SipHasher13 takes it in
 * pieces and keeps the bytes of an unfinished word between calls. Both run the same State steps
 * and must load words and pack the last one alike to agree.
 */
#include "vantorel_core/text/siphash.hpp"

#include <cstring>

namespace vantorel_core {

namespace {

// b must stay between 1 and 63, because shifting a 64-bit value by 64 is undefined.
inline std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct State {
    std::uint64_t v0, v1, v2, v3;

    void round() {
        v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
        v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
        v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
        v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
    }
    void compress(std::uint64_t m) {
        v3 ^= m;
        round();
        v0 ^= m;
    }
    // Callers put the leftover bytes into last from the bottom up and the length modulo 256 into
    // the top byte. Eleven bytes leave three in the low 24 bits and 0x0B on top.
    std::uint64_t finalise(std::uint64_t last) {
        compress(last);
        v2 ^= 0xFF;
        round();
        round();
        round();
        return v0 ^ v1 ^ v2 ^ v3;
    }
};

State initial_state(std::uint64_t key0, std::uint64_t key1) {
    return {key0 ^ 0x736f6d6570736575ULL, key1 ^ 0x646f72616e646f6dULL, key0 ^ 0x6c7967656e657261ULL,
            key1 ^ 0x7465646279746573ULL};
}

inline std::uint64_t load_le(const char* at) {
    std::uint64_t m = 0;
    // The cast through unsigned char keeps a byte of 0x80 or more from sign-extending over the
    // higher bytes.
    for (int i = 0; i < 8; ++i) m |= static_cast<std::uint64_t>(static_cast<unsigned char>(at[i])) << (8 * i);
    return m;
}

}  // namespace

std::uint64_t siphash13(std::uint64_t key0, std::uint64_t key1, std::string_view bytes) {
    State s = initial_state(key0, key1);
    const std::size_t length = bytes.size();
    std::size_t at = 0;
    for (; at + 8 <= length; at += 8) s.compress(load_le(bytes.data() + at));
    std::uint64_t last = static_cast<std::uint64_t>(length & 0xFF) << 56;
    for (std::size_t i = 0; at + i < length; ++i)
        last |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return s.finalise(last);
}

SipHasher13::SipHasher13(std::uint64_t key0, std::uint64_t key1) {
    State s = initial_state(key0, key1);
    v0_ = s.v0;
    v1_ = s.v1;
    v2_ = s.v2;
    v3_ = s.v3;
}

void SipHasher13::compress(std::uint64_t word) {
    State s{v0_, v1_, v2_, v3_};
    s.compress(word);
    v0_ = s.v0;
    v1_ = s.v1;
    v2_ = s.v2;
    v3_ = s.v3;
}

void SipHasher13::write(std::string_view bytes) {
    length_ += bytes.size();
    std::size_t at = 0;
    // Fill the unfinished word first.
    while (tail_bytes_ != 0 && at < bytes.size()) {
        tail_ |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at++])) << (8 * tail_bytes_);
        if (++tail_bytes_ == 8) {
            compress(tail_);
            tail_ = 0;
            tail_bytes_ = 0;
        }
    }
    // No word is unfinished here, so whole words can be read straight from the input. With five
    // bytes pending, a write of six spends three on filling the word and leaves three in tail_.
    if (at < bytes.size()) {
        State s{v0_, v1_, v2_, v3_};
        for (; at + 8 <= bytes.size(); at += 8) s.compress(load_le(bytes.data() + at));
        v0_ = s.v0;
        v1_ = s.v1;
        v2_ = s.v2;
        v3_ = s.v3;
        for (; at < bytes.size(); ++at, ++tail_bytes_)
            tail_ |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at])) << (8 * tail_bytes_);
    }
}

void SipHasher13::write_u8(std::uint8_t byte) {
    const char c = static_cast<char>(byte);
    write(std::string_view(&c, 1));
}

void SipHasher13::write_u64_le(std::uint64_t value) {
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    write(std::string_view(bytes, 8));
}

// Works on a copy of the state, so writing can go on afterwards. tail_ holds at most seven bytes,
// which leaves the top byte free for the length.
std::uint64_t SipHasher13::finish() const {
    State s{v0_, v1_, v2_, v3_};
    return s.finalise(tail_ | (static_cast<std::uint64_t>(length_ & 0xFF) << 56));
}

}  // namespace vantorel_core
