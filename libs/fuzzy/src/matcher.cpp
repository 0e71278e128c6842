#include "fuzzy/matcher.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace fuzzy {
namespace {

constexpr char32_t capital_i_with_dot = 0x130;
constexpr char32_t combining_dot_above = 0x307;
constexpr char32_t replacement_char = 0xFFFD;

struct CodeRange {
    char32_t first;
    char32_t last;
};

// Characters with the Lowercase / Uppercase property outside the Ll / Lu categories
// (Other_Lowercase, Other_Uppercase): modifier letters, circled letters, Roman numerals.
constexpr CodeRange other_lowercase[] = {
    {0xAA, 0xAA},       {0xBA, 0xBA},       {0x2B0, 0x2B8},     {0x2C0, 0x2C1},     {0x2E0, 0x2E4},
    {0x345, 0x345},     {0x37A, 0x37A},     {0x1D2C, 0x1D6A},   {0x1D78, 0x1D78},   {0x1D9B, 0x1DBF},
    {0x2071, 0x2071},   {0x207F, 0x207F},   {0x2090, 0x209C},   {0x2170, 0x217F},   {0x24D0, 0x24E9},
    {0x2C7C, 0x2C7D},   {0xA69C, 0xA69D},   {0xA770, 0xA770},   {0xA7F8, 0xA7F9},   {0xAB5C, 0xAB5F},
    {0x10780, 0x10780}, {0x10783, 0x10785}, {0x10787, 0x107B0}, {0x107B2, 0x107BA},
};
constexpr CodeRange other_uppercase[] = {
    {0x2160, 0x216F}, {0x24B6, 0x24CF}, {0x1F130, 0x1F149}, {0x1F150, 0x1F169}, {0x1F170, 0x1F189},
};

template <std::size_t N>
bool in_ranges(const CodeRange (&ranges)[N], char32_t c) {
    for (const CodeRange& r : ranges) {
        if (c < r.first) return false;
        if (c <= r.last) return true;
    }
    return false;
}

bool is_lower(char32_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z';
    return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_LL ||
           in_ranges(other_lowercase, c);
}

bool is_upper(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z';
    return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_LU ||
           in_ranges(other_uppercase, c);
}

char32_t ascii_lower(unsigned char b) { return (b >= 'A' && b <= 'Z') ? b + 32 : b; }

// Simple lower-case mapping; the one character whose full mapping has two characters
// (U+0130) is expanded by the callers.
char32_t simple_lower(char32_t c) {
    if (c < 0x80) return ascii_lower(static_cast<unsigned char>(c));
    return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

constexpr bool is_separator(char32_t c) {
    return c == ' ' || c == '-' || c == '.' || c == '/' || c == ':' || c == '\\' || c == '_';
}

// Decodes one character at `at`; an invalid byte counts as one U+FFFD.
char32_t decode(std::string_view text, std::size_t& at) {
    utf8proc_int32_t cp = 0;
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                              static_cast<utf8proc_ssize_t>(text.size() - at), &cp);
    if (n <= 0) {
        at += 1;
        return replacement_char;
    }
    at += static_cast<std::size_t>(n);
    return static_cast<char32_t>(cp);
}

int32_t position_bonus(std::size_t j, char32_t prev_lower, char32_t prev_char, char32_t cur_char,
                       bool camel_allowed) {
    if (j == 0) return 28;
    if (is_separator(prev_lower)) return 24;
    if (camel_allowed && is_lower(prev_char) && is_upper(cur_char)) return 22;
    return 8;
}

// Adds in unsigned arithmetic so that an absurdly long query wraps instead of overflowing.
void add_score(int32_t& score, int32_t delta) {
    score = static_cast<int32_t>(static_cast<uint32_t>(score) + static_cast<uint32_t>(delta));
}

int32_t contribution(std::size_t k, std::size_t j, std::size_t prev, int32_t bonus) {
    if (k == 0) return bonus + (j >= 5 ? -15 : -3 * static_cast<int32_t>(j));
    if (j == prev + 1) return bonus + 18;
    std::size_t gap = j - prev - 1;
    return bonus - static_cast<int32_t>(std::min<std::size_t>(gap, 10));
}

enum class Outcome { Matched, NoMatch, NeedsFullWalk };

struct NoPositions {
    void operator()(std::size_t, std::size_t) const {}
};

struct PositionsInto {
    std::size_t* out;
    void operator()(std::size_t k, std::size_t j) const { out[k] = j; }
};

enum class ByteClass : unsigned char { Other, Separator, Lower, Upper };

struct ByteClasses {
    ByteClass of[256];
};

constexpr ByteClasses make_ascii_classes() {
    ByteClasses t{};
    for (int b = 0; b < 256; ++b) {
        t.of[b] = ByteClass::Other;
        if (b >= 'a' && b <= 'z') t.of[b] = ByteClass::Lower;
        if (b >= 'A' && b <= 'Z') t.of[b] = ByteClass::Upper;
        if (b < 0x80 && is_separator(static_cast<char32_t>(b))) t.of[b] = ByteClass::Separator;
    }
    return t;
}

constexpr ByteClasses ascii_classes = make_ascii_classes();

constexpr std::size_t not_ascii = static_cast<std::size_t>(-1);

// The first index at or after `from` whose byte, or-ed with `fold`, equals `target`; n when none,
// `not_ascii` when a byte of U+0080 or above comes first. For a letter `fold` is 0x20, which maps
// both cases onto the lower-case letter.
inline std::size_t find_folded(const unsigned char* bytes, std::size_t from, std::size_t n, unsigned char target,
                               unsigned char fold) {
    std::size_t j = from;
    // Query characters often match the very next character (runs of a word).
    if (j < n && bytes[j] < 0x80 && (bytes[j] | fold) == target) return j;
#if defined(__SSE2__)
    const __m128i target_v = _mm_set1_epi8(static_cast<char>(target));
    const __m128i fold_v = _mm_set1_epi8(static_cast<char>(fold));
    // Bits of the 16 bytes at `block_start` at or after j: a hit, and a byte of U+0080 or above.
    auto scan_block = [&](std::size_t block_start, unsigned keep, std::size_t& found) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + block_start));
        unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(block, fold_v), target_v))) & keep;
        unsigned high = static_cast<unsigned>(_mm_movemask_epi8(block)) & keep;
        if ((hits | high) == 0) return false;
        // Whichever comes first decides; both bits cannot be set for one byte since target is ASCII.
        unsigned first_hit = hits ? static_cast<unsigned>(__builtin_ctz(hits)) : 16u;
        unsigned first_high = high ? static_cast<unsigned>(__builtin_ctz(high)) : 16u;
        found = first_high < first_hit ? not_ascii : block_start + first_hit;
        return true;
    };
    std::size_t found = n;
    for (; j + 16 <= n; j += 16) {
        if (scan_block(j, 0xFFFFu, found)) return found;
    }
    if (j < n && n >= 16) {
        // The last partial block, read as the final 16 bytes with the ones already seen masked off.
        const std::size_t block_start = n - 16;
        const unsigned keep = 0xFFFFu & ~((1u << (j - block_start)) - 1u);
        if (scan_block(block_start, keep, found)) return found;
        return n;
    }
#endif
    for (; j < n; ++j) {
        if (bytes[j] >= 0x80) return not_ascii;
        if ((bytes[j] | fold) == target) return j;
    }
    return n;
}

// The common case, a candidate that is ASCII up to its last matched character: bytes, characters
// and lower-cased characters line up one to one, and the search for each query character runs over
// whole blocks of bytes.
template <class Record>
Outcome walk_ascii(const char32_t* query, std::size_t query_size, std::string_view candidate, int32_t& score,
                   Record record) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(candidate.data());
    const std::size_t n = candidate.size();
    std::size_t j = 0;
    std::size_t prev = 0;
    bool used_camel = false;
    score = 0;
    for (std::size_t k = 0; k < query_size; ++k) {
        const char32_t q = query[k];
        if (q >= 0x80) return Outcome::NeedsFullWalk;
        const unsigned char fold = (q >= 'a' && q <= 'z') ? 0x20 : 0;
        j = find_folded(bytes, j, n, static_cast<unsigned char>(q), fold);
        if (j == not_ascii) return Outcome::NeedsFullWalk;
        if (j == n) return Outcome::NoMatch;
        int32_t bonus;
        if (j == 0) {
            bonus = 28;
        } else {
            const ByteClass before = ascii_classes.of[bytes[j - 1]];
            if (before == ByteClass::Separator) {
                bonus = 24;
            } else if (before == ByteClass::Lower && ascii_classes.of[bytes[j]] == ByteClass::Upper) {
                bonus = 22;
                used_camel = true;
            } else {
                bonus = 8;
            }
        }
        add_score(score, contribution(k, j, prev, bonus));
        record(k, j);
        prev = j;
        ++j;
    }
    // A U+0130 further on changes the lower-cased length and so switches camel humps off.
    if (used_camel && candidate.substr(j).find("\xC4\xB0") != std::string_view::npos) return Outcome::NeedsFullWalk;
    return Outcome::Matched;
}

#if defined(__SSE2__)
// Candidates of up to 64 bytes, the usual file path: the candidate is loaded once into four
// blocks, each query character becomes a 64-bit mask of the places it occurs, and the greedy walk
// takes the lowest place after the previous match. No data-dependent branch but the final one.
constexpr std::size_t short_candidate = 64;

constexpr std::int8_t start_class = 4;

struct BonusTable {
    std::int8_t of[5][4];  // [class of the byte before, or start][class of the matched byte]
};

constexpr BonusTable make_bonus_table() {
    BonusTable t{};
    for (int before = 0; before < 5; ++before) {
        for (int at = 0; at < 4; ++at) {
            std::int8_t bonus = 8;
            if (before == start_class) bonus = 28;
            else if (before == static_cast<int>(ByteClass::Separator)) bonus = 24;
            else if (before == static_cast<int>(ByteClass::Lower) && at == static_cast<int>(ByteClass::Upper)) bonus = 22;
            t.of[before][at] = bonus;
        }
    }
    return t;
}

constexpr BonusTable bonus_table = make_bonus_table();

// The candidate as four 16-byte blocks and where each block starts. A candidate of 16 bytes or
// more is read in place, its last block overlapping the one before (the overlap gives the same
// bits twice); a shorter one is copied into a zeroed block first. Written out block by block so
// that everything stays in registers.
struct Blocks {
    __m128i b0, b1, b2, b3;
    unsigned o1 = 0, o2 = 0, o3 = 0;  // the first block starts at 0

    explicit Blocks(std::string_view candidate) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(candidate.data());
        const std::size_t n = candidate.size();
        if (n >= 16) {
            const unsigned last = static_cast<unsigned>(n - 16);
            o1 = std::min(16u, last);
            o2 = std::min(32u, last);
            o3 = std::min(48u, last);
            b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
            b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + o1));
            b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + o2));
            b3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + o3));
        } else {
            alignas(16) unsigned char copy[16] = {};
            std::memcpy(copy, bytes, n);
            b0 = b1 = b2 = b3 = _mm_load_si128(reinterpret_cast<const __m128i*>(copy));
        }
    }

    template <class PerBlock>
    std::uint64_t mask(PerBlock per_block) const {
        auto bits = [&](__m128i v) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(per_block(v))));
        };
        return bits(b0) | (bits(b1) << o1) | (bits(b2) << o2) | (bits(b3) << o3);
    }
};

template <class Record>
Outcome walk_ascii_short(const char32_t* query, std::size_t query_size, std::string_view candidate, int32_t& score,
                         Record record) {
    const std::size_t n = candidate.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(candidate.data());
    const Blocks blocks(candidate);
    const std::uint64_t valid = n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    if (blocks.mask([](__m128i v) { return v; }) & valid) return Outcome::NeedsFullWalk;
    std::uint64_t allowed = valid;
    std::size_t prev = 0;
    int32_t total = 0;
    for (std::size_t k = 0; k < query_size; ++k) {
        const char32_t q = query[k];
        if (q >= 0x80) return Outcome::NoMatch;  // an ASCII candidate has no such character
        const __m128i target_v = _mm_set1_epi8(static_cast<char>(q));
        const __m128i fold_v = _mm_set1_epi8(static_cast<char>((q >= 'a' && q <= 'z') ? 0x20 : 0));
        const std::uint64_t hits =
            blocks.mask([&](__m128i v) { return _mm_cmpeq_epi8(_mm_or_si128(v, fold_v), target_v); }) & allowed;
        if (hits == 0) return Outcome::NoMatch;
        const std::size_t j = static_cast<std::size_t>(__builtin_ctzll(hits));
        const int before = j == 0 ? start_class : static_cast<int>(ascii_classes.of[bytes[j - 1]]);
        const int32_t bonus = bonus_table.of[before][static_cast<int>(ascii_classes.of[bytes[j]])];
        total += contribution(k, j, prev, bonus);
        record(k, j);
        prev = j;
        // Clears the bits up to j (j + 1 may be 64, hence the doubled one).
        allowed &= ~((std::uint64_t{2} << j) - 1);
    }
    score = total;
    return Outcome::Matched;
}

// The same walk over two 32-byte halves, for processors with AVX2. How the halves cover the
// candidate depends on its length: Layout::Long reads [0, 32) and [n - 32, n); Layout::Medium
// reads [0, 16) and [n - 16, n) into one register; Layout::Short a zero-padded copy.
enum class Layout { Short, Medium, Long };

// The 64-bit mask of the candidate's bytes from the high bits of the two compared halves.
template <Layout layout>
[[gnu::target("avx2")]] inline std::uint64_t layout_bits(__m256i r0, __m256i r1, unsigned shift) {
    const auto m0 = static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(r0)));
    if constexpr (layout == Layout::Long) {
        const auto m1 = static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(r1)));
        return m0 | (m1 << shift);
    } else if constexpr (layout == Layout::Medium) {
        return (m0 & 0xFFFFu) | ((m0 >> 16) << shift);
    } else {
        return m0;
    }
}

template <Layout layout, class Record>
[[gnu::target("avx2")]] Outcome walk_ascii_short_avx2(const char32_t* query, std::size_t query_size,
                                                      std::string_view candidate, int32_t& score, Record record) {
    const std::size_t n = candidate.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(candidate.data());
    __m256i v0, v1;
    unsigned shift = 0;
    if constexpr (layout == Layout::Long) {
        v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
        v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + n - 32));
        shift = static_cast<unsigned>(n - 32);
    } else if constexpr (layout == Layout::Medium) {
        v0 = _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + n - 16)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
        v1 = v0;
        shift = static_cast<unsigned>(n - 16);
    } else {
        alignas(32) unsigned char copy[32] = {};
        std::memcpy(copy, bytes, n);
        v0 = v1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(copy));
    }
    const std::uint64_t valid = n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    if (layout_bits<layout>(v0, v1, shift) & valid) return Outcome::NeedsFullWalk;
    std::uint64_t allowed = valid;
    std::size_t prev = 0;
    int32_t total = 0;
    for (std::size_t k = 0; k < query_size; ++k) {
        const char32_t q = query[k];
        if (q >= 0x80) return Outcome::NoMatch;
        const __m256i target_v = _mm256_set1_epi8(static_cast<char>(q));
        const __m256i fold_v = _mm256_set1_epi8(static_cast<char>((q >= 'a' && q <= 'z') ? 0x20 : 0));
        const std::uint64_t hits =
            layout_bits<layout>(_mm256_cmpeq_epi8(_mm256_or_si256(v0, fold_v), target_v),
                                _mm256_cmpeq_epi8(_mm256_or_si256(v1, fold_v), target_v), shift) &
            allowed;
        if (hits == 0) return Outcome::NoMatch;
        const std::size_t j = static_cast<std::size_t>(__builtin_ctzll(hits));
        const int before = j == 0 ? start_class : static_cast<int>(ascii_classes.of[bytes[j - 1]]);
        const int32_t bonus = bonus_table.of[before][static_cast<int>(ascii_classes.of[bytes[j]])];
        total += contribution(k, j, prev, bonus);
        record(k, j);
        prev = j;
        allowed &= ~((std::uint64_t{2} << j) - 1);
    }
    score = total;
    return Outcome::Matched;
}

const bool has_avx2 = __builtin_cpu_supports("avx2");

template <class Record>
Outcome walk_ascii_up_to_64(const char32_t* query, std::size_t query_size, std::string_view candidate, int32_t& score,
                            Record record) {
    if (has_avx2) {
        if (candidate.size() >= 32) return walk_ascii_short_avx2<Layout::Long>(query, query_size, candidate, score, record);
        if (candidate.size() >= 16) return walk_ascii_short_avx2<Layout::Medium>(query, query_size, candidate, score, record);
        return walk_ascii_short_avx2<Layout::Short>(query, query_size, candidate, score, record);
    }
    return walk_ascii_short(query, query_size, candidate, score, record);
}
#endif

template <class Record>
bool walk_full(const char32_t* query, std::size_t query_size, std::string_view candidate,
                  int32_t& score, Record record) {
    const bool camel_allowed = candidate.find("\xC4\xB0") == std::string_view::npos;
    std::size_t at = 0;           // byte offset of the next candidate character
    std::size_t index = 0;        // index in the lower-cased sequence of the next character
    bool pending_dot = false;     // the second half of a lower-cased U+0130
    char32_t prev_char = 0;       // candidate character before the current one
    char32_t prev_lower = 0;      // lower-cased character before the current one
    std::size_t prev = 0;
    score = 0;
    for (std::size_t k = 0; k < query_size; ++k) {
        const char32_t q = query[k];
        for (;;) {
            char32_t cur_char;
            char32_t cur_lower;
            if (pending_dot) {
                pending_dot = false;
                cur_char = prev_char;
                cur_lower = combining_dot_above;
            } else {
                if (at >= candidate.size()) return false;
                cur_char = decode(candidate, at);
                if (cur_char == capital_i_with_dot) {
                    cur_lower = 'i';
                    pending_dot = true;
                } else {
                    cur_lower = simple_lower(cur_char);
                }
            }
            const std::size_t j = index++;
            const bool hit = cur_lower == q;
            if (hit) {
                int32_t bonus = position_bonus(j, prev_lower, prev_char, cur_char, camel_allowed);
                add_score(score, contribution(k, j, prev, bonus));
                record(k, j);
                prev = j;
            }
            prev_char = cur_char;
            prev_lower = cur_lower;
            if (hit) break;
        }
    }
    return true;
}

template <class Record>
bool walk(const char32_t* query, std::size_t query_size, std::string_view candidate, int32_t& score,
          Record record) {
#if defined(__SSE2__)
    Outcome outcome = candidate.size() <= short_candidate ? walk_ascii_up_to_64(query, query_size, candidate, score, record)
                                                          : walk_ascii(query, query_size, candidate, score, record);
#else
    Outcome outcome = walk_ascii(query, query_size, candidate, score, record);
#endif
    if (outcome == Outcome::NeedsFullWalk) return walk_full(query, query_size, candidate, score, record);
    return outcome == Outcome::Matched;
}

}  // namespace

FuzzyQuery::FuzzyQuery(std::string_view query) {
    auto push = [&](char32_t c) {
        if (size_ < inline_capacity) {
            inline_chars_[size_] = c;
        } else {
            if (size_ == inline_capacity) heap_chars_.assign(inline_chars_.begin(), inline_chars_.end());
            heap_chars_.push_back(c);
        }
        ++size_;
    };
    std::size_t at = 0;
    while (at < query.size()) {
        char32_t c = decode(query, at);
        if (c == capital_i_with_dot) {
            push('i');
            push(combining_dot_above);
        } else {
            push(simple_lower(c));
        }
    }
}

std::optional<std::int32_t> FuzzyQuery::score(std::string_view candidate) const {
    if (size_ == 0) return 0;
    int32_t score = 0;
    if (!walk(chars(), size_, candidate, score, NoPositions{})) return std::nullopt;
    return score;
}

std::optional<FuzzyMatch> FuzzyQuery::match(std::string_view candidate) const {
    if (size_ == 0) return FuzzyMatch{};
    int32_t score = 0;
    constexpr std::size_t stack_positions = 64;
    if (size_ <= stack_positions) {
        std::array<std::size_t, stack_positions> found;
        if (!walk(chars(), size_, candidate, score, PositionsInto{found.data()})) return std::nullopt;
        return FuzzyMatch{std::vector<std::size_t>(found.begin(), found.begin() + size_), score};
    }
    // Long queries: decide first, so that a candidate that does not match allocates nothing.
    if (!walk(chars(), size_, candidate, score, NoPositions{})) return std::nullopt;
    FuzzyMatch result;
    result.positions.resize(size_);
    walk(chars(), size_, candidate, result.score, PositionsInto{result.positions.data()});
    return result;
}

std::optional<FuzzyMatch> fuzzy_match(std::string_view query, std::string_view candidate) {
    return FuzzyQuery(query).match(candidate);
}

std::optional<std::int32_t> fuzzy_score(std::string_view query, std::string_view candidate) {
    return FuzzyQuery(query).score(candidate);
}

}  // namespace fuzzy
