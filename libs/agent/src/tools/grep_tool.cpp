// grep: a regular expression over the lines of the project's files. Files are read in chunks of whole
// lines, so memory stays at one chunk plus the file's pending results; a file's results count only
// once the whole file has proved to be valid UTF-8. The files are scanned on the file pool, one at
// a time per thread, ahead of the walk, and their results committed in walk order: the output, its
// order and the result limit are those of a scan file after file, and the limit ends the walk.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <new>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/core.h>
#include <hs/hs.h>
#include <re2/re2.h>

#include "agent/tools/path_confinement.hpp"
#include "agent/tools/search_tools.hpp"
#include "agent/tools/tool_arguments.hpp"
#include "base/utf8.hpp"
#include "base/work_pool.hpp"
#include "platform/process/pipe.hpp"
#include "platform/walk/glob.hpp"
#include "platform/walk/walker.hpp"
#include "tools/required_literal.hpp"
#include "tools/tool_handlers.hpp"
#include "vantorel_core/text/text.hpp"

namespace agent {

namespace {

constexpr std::uint64_t kDefaultMaxResults = 100;
constexpr std::uint64_t kMaxContext = 10;
constexpr std::size_t kChunkBytes = 256 * 1024;
// Files scanned ahead of the commit, per thread. Results are committed in walk order, so while one
// thread scans a file of tens of megabytes (a kernel tree holds hundreds) the walk must be able to
// go on putting files for the others, thousands of them: with 512 per thread the walk stopped at
// a full window several times per search of a kernel tree and the other threads ran dry.
constexpr std::size_t kFilesAheadPerThread = 2048;
constexpr std::size_t kRingSize = 32;  // more than 2 × kMaxContext + 1 lines
constexpr const char* kCapNote = "… (최대 결과 도달 — head_limit/패턴을 좁히세요)\n";

enum class Mode { Content, FilesWithMatches, Count, Other };

Mode mode_of(const std::string* text) {
    if (!text || *text == "content") return Mode::Content;
    if (*text == "files_with_matches") return Mode::FilesWithMatches;
    if (*text == "count") return Mode::Count;
    return Mode::Other;  // searched and counted, but nothing is written
}

// Valid UTF-8, checked quickly over runs of ASCII; an ASCII byte always ends a sequence, so the
// runs between them can be checked on their own.
bool valid_utf8_fast(std::string_view text) {
    const unsigned char* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size) {
        while (at + 32 <= size) {
            std::uint64_t words[4];
            std::memcpy(words, data + at, 32);
            if ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL) break;
            at += 32;
        }
        while (at + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, data + at, 8);
            if (word & 0x8080808080808080ULL) break;
            at += 8;
        }
        while (at < size && data[at] < 0x80) ++at;
        if (at == size) break;
        std::size_t end = at;
        while (end < size && data[end] >= 0x80) ++end;
        if (!vantorel_core::is_valid_utf8(text.substr(at, end - at))) return false;
        at = end;
    }
    return true;
}

// The number of "\n" bytes: most lines are short, so a search per line would cost a call each.
// Sixteen bytes at a time, each block adding its line feeds to sixteen byte-wide counters, summed
// before they can overflow; a content search of a large tree counts the lines of every file it
// reads in several chunks. Then eight at a time, then one by one.
std::uint64_t count_line_feeds(std::string_view text) {
    constexpr std::uint64_t feeds = 0x0A0A0A0A0A0A0A0AULL, low7 = 0x7F7F7F7F7F7F7F7FULL, high = 0x8080808080808080ULL;
    std::uint64_t count = 0;
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi8('\n');
    while (at + 16 <= text.size()) {
        const std::size_t blocks = std::min<std::size_t>((text.size() - at) / 16, 255);
        __m128i counters = _mm_setzero_si128();
        for (std::size_t block = 0; block < blocks; ++block, at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
            counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(bytes, feed));  // a match is -1
        }
        const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
        count += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
                 static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        const std::uint64_t x = word ^ feeds;  // a zero byte where the text has "\n"
        // The high bit of each byte is set unless the byte is zero; no carry crosses bytes.
        const std::uint64_t marks = (~(((x & low7) + low7) | x) & high) >> 7;  // 1 in each "\n" byte
        count += (marks * 0x0101010101010101ULL) >> 56;                         // the sum of the bytes
    }
    for (; at < text.size(); ++at) count += text[at] == '\n';
    return count;
}

// How common a byte is in source text, 0 for the rarest; the finder below looks for the two
// rarest bytes of its literal, so that few places need a full comparison. A letter compared without
// case is as common as its small and capital forms together, about its small one's.
int byte_commonness(unsigned char byte, bool either_case) {
    static constexpr std::string_view kCommonFirst =
        " etaoinsrlcdhupmf\n\tgby.,;()w=_\"v:k-/'>x<*0{}1[]j2#q&z+";
    const std::size_t at = kCommonFirst.find(static_cast<char>(std::tolower(byte)));
    if (at == std::string_view::npos) return 0;
    // Capitals are rarer than their small letters.
    return static_cast<int>(kCommonFirst.size() - at) * 2 - (!either_case && std::isupper(byte) ? 1 : 0);
}

// Finds a literal in a text. The candidates are the places where the literal's two rarest bytes
// stand at their offsets from it, sixteen places at a time; only they are compared in full. The
// library's memmem stops far more often, at every place where a chosen pair of bytes matches.
// Letters compared without case are compared with their case bit (0x20) set in the text's byte:
// only the two cases of an ASCII letter give its small form so.
class LiteralFinder {
public:
    LiteralFinder(std::string_view literal, std::string_view case_bits)
        : literal_(literal), case_bits_(case_bits.empty() ? std::string(literal.size(), '\0') : case_bits),
          folds_(!case_bits.empty()) {
        if (literal_.size() < 2) return;
        for (std::size_t i = 1; i < literal_.size(); ++i)
            if (rank(i) < rank(first_)) first_ = i;
        second_ = first_ == 0 ? 1 : 0;
        for (std::size_t i = 0; i < literal_.size(); ++i)
            if (i != first_ && literal_[i] != literal_[first_] && rank(i) < rank(second_)) second_ = i;
    }

    bool empty() const { return literal_.empty(); }
    std::size_t size() const { return literal_.size(); }

    // Where the literal first stands in `text` from `from` on; npos when nowhere.
    std::size_t find(std::string_view text, std::size_t from = 0) const {
        const std::size_t n = literal_.size();
        if (n == 0) return from;
        if (text.size() < from + n) return std::string_view::npos;
        const char* data = text.data();
        if (n == 1 && !folds_) {
            const void* found = std::memchr(data + from, literal_[0], text.size() - from);
            return found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : std::string_view::npos;
        }
        const std::size_t starts = text.size() - n + 1;  // the places the literal may begin
        const char a = literal_[first_], b = literal_[second_];
        const char bit_a = case_bits_[first_], bit_b = case_bits_[second_];
        std::size_t at = from;
#if defined(__SSE2__)
        const __m128i want_a = _mm_set1_epi8(a), want_b = _mm_set1_epi8(b);
        const __m128i mask_a = _mm_set1_epi8(bit_a), mask_b = _mm_set1_epi8(bit_b);
        for (; at + 16 <= starts; at += 16) {
            const __m128i got_a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + first_));
            const __m128i got_b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + second_));
            unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
                _mm_cmpeq_epi8(_mm_or_si128(got_a, mask_a), want_a), _mm_cmpeq_epi8(_mm_or_si128(got_b, mask_b), want_b))));
            while (mask != 0) {
                const std::size_t place = at + static_cast<unsigned>(__builtin_ctz(mask));
                if (stands_at(data + place)) return place;
                mask &= mask - 1;
            }
        }
#endif
        for (; at < starts; ++at)
            if ((data[at + first_] | bit_a) == a && (data[at + second_] | bit_b) == b && stands_at(data + at)) return at;
        return std::string_view::npos;
    }

private:
    int rank(std::size_t i) const {
        return byte_commonness(static_cast<unsigned char>(literal_[i]), case_bits_[i] != '\0');
    }

    // Whether the literal stands at `place`, eight bytes at a time.
    bool stands_at(const char* place) const {
        if (!folds_) return std::memcmp(place, literal_.data(), literal_.size()) == 0;
        const std::size_t n = literal_.size();
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t got, want, bits;
            std::memcpy(&got, place + i, 8);
            std::memcpy(&want, literal_.data() + i, 8);
            std::memcpy(&bits, case_bits_.data() + i, 8);
            if ((got | bits) != want) return false;
        }
        for (; i < n; ++i)
            if ((place[i] | case_bits_[i]) != literal_[i]) return false;
        return true;
    }

    std::string_view literal_;
    std::string case_bits_;  // one for each byte of the literal; all 0 when nothing folds
    bool folds_;
    std::size_t first_ = 0;
    std::size_t second_ = 0;
};

// Finds the first place where one of several literals stands, all of them in one pass over the
// text (Hyperscan's literal matcher). A literal with a letter compared without case is searched
// without case throughout, which may find more places than it should but never fewer: such a set
// is never the whole pattern, so the expression then decides.
class LiteralSetFinder {
public:
    explicit LiteralSetFinder(const std::vector<RequiredLiteral::Text>& texts) {
        if (texts.empty()) return;
        std::vector<const char*> expressions;
        std::vector<std::size_t> lengths;
        std::vector<unsigned> flags, ids;
        for (const RequiredLiteral::Text& text : texts) {
            expressions.push_back(text.text.data());
            lengths.push_back(text.text.size());
            flags.push_back(text.case_bits.empty() ? 0u : static_cast<unsigned>(HS_FLAG_CASELESS));
            ids.push_back(static_cast<unsigned>(ids.size()));
            longest_ = std::max(longest_, text.text.size());
            shortest_ = shortest_ == 0 ? text.text.size() : std::min(shortest_, text.text.size());
        }
        hs_compile_error_t* error = nullptr;
        if (hs_compile_lit_multi(expressions.data(), flags.data(), ids.data(), lengths.data(),
                                 static_cast<unsigned>(texts.size()), HS_MODE_BLOCK, nullptr, &database_, &error) !=
            HS_SUCCESS) {
            // No prefilter then: the expression judges every line, which is slower but finds the same.
            hs_free_compile_error(error);
            database_ = nullptr;
        }
    }
    ~LiteralSetFinder() { hs_free_database(database_); }
    LiteralSetFinder(const LiteralSetFinder&) = delete;
    LiteralSetFinder& operator=(const LiteralSetFinder&) = delete;

    bool empty() const { return database_ == nullptr; }
    std::size_t shortest() const { return shortest_; }

    // The last byte of the first literal that ends in `text` from `from` on, so a byte of the line
    // that holds it; npos when none stands there. `scratch` is the calling thread's own.
    std::size_t find(std::string_view text, std::size_t from, hs_scratch_t* scratch) const {
        // The matcher takes at most 4 GiB at once: a longer text goes in windows that overlap by
        // the longest literal, so none is missed where two windows meet.
        constexpr std::size_t kWindow = std::size_t{1} << 30;
        while (from < text.size()) {
            const std::size_t length = std::min(text.size() - from, kWindow);
            unsigned long long end = 0;
            const hs_error_t result = hs_scan(
                database_, text.data() + from, static_cast<unsigned>(length), 0, scratch,
                [](unsigned, unsigned long long, unsigned long long to, unsigned, void* context) {
                    *static_cast<unsigned long long*>(context) = to;
                    return 1;  // the first is enough: matches come in the order of their ends
                },
                &end);
            if (result == HS_SCAN_TERMINATED) return from + static_cast<std::size_t>(end) - 1;
            // A search that could not run must not pass for one that found nothing.
            if (result != HS_SUCCESS) throw std::runtime_error(fmt::format("literal search failed ({})", result));
            if (from + length >= text.size()) break;
            from += length - std::min(length, longest_ - 1);
        }
        return std::string_view::npos;
    }

    // A scratch space for this finder's searches on one thread.
    hs_scratch_t* grow_scratch(hs_scratch_t* scratch) const {
        if (database_ != nullptr && hs_alloc_scratch(database_, &scratch) != HS_SUCCESS) throw std::bad_alloc();
        return scratch;
    }

private:
    hs_database_t* database_ = nullptr;
    std::size_t longest_ = 0;
    std::size_t shortest_ = 0;
};

// What every line that matches holds: one literal, one of a set of literals, or nothing known.
class Prefilter {
public:
    explicit Prefilter(const RequiredLiteral& required)
        : single_(required.text, required.case_bits), set_(required.any_of) {}

    bool empty() const { return single_.empty() && set_.empty(); }
    // The fewest bytes a place it finds holds.
    std::size_t size() const { return set_.empty() ? single_.size() : set_.shortest(); }
    bool is_set() const { return !set_.empty(); }
    const LiteralSetFinder& set() const { return set_; }

    // A byte of the first place from `from` on that holds the literal (or one of the set); npos
    // when none does.
    std::size_t find(std::string_view text, std::size_t from, hs_scratch_t* scratch) const {
        return set_.empty() ? single_.find(text, from) : set_.find(text, from, scratch);
    }

private:
    LiteralFinder single_;
    LiteralSetFinder set_;
};

// A pattern can be tested against a whole chunk of lines at once only when every line match is also
// a match in the chunk: ^ and $ then need multi-line mode, and text anchors or a switched-off
// multi-line flag would differ.
bool chunk_test_is_sound(std::string_view pattern) {
    if (pattern.find("\\A") != std::string_view::npos || pattern.find("\\z") != std::string_view::npos ||
        pattern.find("\\C") != std::string_view::npos)
        return false;
    for (std::size_t at = pattern.find("(?"); at != std::string_view::npos; at = pattern.find("(?", at + 2)) {
        const std::size_t close = pattern.find_first_of(":)", at + 2);
        if (pattern.substr(at + 2, close == std::string_view::npos ? std::string_view::npos : close - at - 2)
                .find('-') != std::string_view::npos)
            return false;
    }
    return true;
}

// What every file's scan reads; shared by the scans running at once on the file pool.
struct SearchSettings {
    std::uint64_t serial;  // tells one search's expressions from another's on a thread
    std::string pattern;
    RE2::Options options;
    bool chunk_test;               // whether the whole-chunk expression finds the matching lines
    const Prefilter& literal;      // held by every matching line; may be empty
    bool literal_is_pattern;       // every line holding the literal matches
    Mode mode;
    std::uint64_t context;
    std::uint64_t max_results;
};

std::uint64_t next_search_serial() {
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

// The expressions one thread matches with, compiled on its first file of a search. An RE2 object
// may be shared by threads, but every match then takes its cache's reader lock, on which the
// pool's threads queue; a thread's own object takes no lock that another thread holds.
struct ThreadExpressions {
    std::uint64_t serial = 0;
    std::unique_ptr<RE2> line;
    std::unique_ptr<RE2> chunk;  // none when the chunk test is not sound
    hs_scratch_t* scratch = nullptr;  // for a set of literals; grown for each search that has one

    ThreadExpressions() = default;
    ThreadExpressions(const ThreadExpressions&) = delete;
    ThreadExpressions& operator=(const ThreadExpressions&) = delete;
    ~ThreadExpressions() { hs_free_scratch(scratch); }
};

const ThreadExpressions& expressions_for(const SearchSettings& settings) {
    thread_local ThreadExpressions mine;
    if (mine.serial == settings.serial) return mine;
    mine.line = std::make_unique<RE2>(settings.pattern, settings.options);
    mine.chunk.reset();
    if (settings.chunk_test) {
        RE2::Options chunk_options = settings.options;
        chunk_options.set_never_nl(true);
        mine.chunk = std::make_unique<RE2>("(?m)" + settings.pattern, chunk_options);
        if (!mine.chunk->ok()) mine.chunk.reset();
    }
    if (settings.literal.is_set()) mine.scratch = settings.literal.set().grow_scratch(mine.scratch);
    mine.serial = settings.serial;
    return mine;
}

// One file's results, held back until the whole file has proved to be valid UTF-8.
struct FileResult {
    std::string path;  // as reported
    std::uint64_t matches = 0;
    std::uint64_t results = 0;
    std::string body;
    bool capped = false;  // the result limit was reached inside the file
};

// The committed totals, in walk order.
struct Search {
    const SearchSettings& settings;
    std::uint64_t files = 0;
    std::uint64_t matches = 0;
    std::uint64_t results = 0;
    std::string body = {};
    bool ended = false;
};

// The start of the line that holds byte `at` of a text of whole lines.
std::size_t line_start(std::string_view text, std::size_t at) {
    if (at == 0) return 0;
    const std::size_t feed = text.rfind('\n', at - 1);
    return feed == std::string_view::npos ? 0 : feed + 1;
}

// One file's scan, as if `base_results` results had been counted before it. Its results are held
// here until the file has been read to its end as UTF-8.
class FileScan {
public:
    // `path` as reported; it is copied into the result only when the file has one, so a file
    // without a match costs no allocation.
    FileScan(const SearchSettings& settings, std::string_view path, std::uint64_t base_results)
        : search_(settings), expressions_(expressions_for(settings)), base_results_(base_results), path_(path) {}

    // Whole lines, each ended by "\n". The lines not yet counted are counted before the chunk's
    // bytes are gone.
    bool feed_lines(std::string_view chunk) {
        if (!valid_utf8_fast(chunk)) return false;
        scan_lines(chunk);
        count_skipped();
        return true;
    }

    // The rest of the file: whole lines, then perhaps a last line without "\n"; none when the file
    // has matches and is not UTF-8.
    std::optional<FileResult> finish_rest(std::string_view rest) {
        const std::size_t last_feed = rest.rfind('\n');
        const std::size_t whole = last_feed == std::string_view::npos ? 0 : last_feed + 1;
        scan_lines(rest.substr(0, whole));
        const std::string_view last = rest.substr(whole);
        if (!last.empty()) take_line(last, !capped_ && line_matches(last));
        // A file in which nothing matched gives no results, UTF-8 or not: most files need no check.
        if (result_.matches > 0 && !valid_utf8_fast(rest)) return std::nullopt;
        // After-context cannot run past the last line.
        if (queued()) count_skipped();
        for (std::size_t k = queue_head_; k < queue_.size(); ++k) {
            Segment& segment = queue_[k];
            if (segment.kind == Segment::Lines && segment.to >= lines_) segment.to = lines_ == 0 ? 0 : lines_ - 1;
        }
        drain(/*at_end=*/true);
        result_.capped = capped_;
        if (result_.matches > 0) result_.path = std::string(path_);
        return std::move(result_);
    }

private:
    struct Segment {
        enum Kind { Lines, Note } kind;
        std::uint64_t from;
        std::uint64_t to;  // inclusive
    };

    // A line of a chunk that may match: its bytes [from, to), "\n" at `to`.
    struct Candidate {
        std::size_t from;
        std::size_t to;
        bool matches;  // known to match; otherwise the line expression decides
    };

    bool queued() const { return queue_head_ < queue_.size(); }
    void pop_segment() {
        if (++queue_head_ < queue_.size()) return;
        queue_.clear();
        queue_head_ = 0;
    }

    std::uint64_t results_so_far() const { return base_results_ + result_.results; }

    // Whole lines, each ended by "\n". The lines that may match are found over the whole chunk at
    // once, by the literal every match holds or by the expression over the chunk, so the lines
    // between them cost no call of their own; only a chunk whose lines the chunk expression cannot
    // judge (no sound one, or carriage returns, which a line loses before it is matched) is taken
    // line by line.
    void scan_lines(std::string_view chunk) {
        const bool whole_chunk =
            expressions_.chunk && std::memchr(chunk.data(), '\r', chunk.size()) == nullptr;
        // The expression runs faster over the chunk than once per line holding a literal of one byte.
        const bool by_literal = !search_.literal.empty() && (search_.literal.size() > 1 || !whole_chunk);
        std::size_t at = 0;
        while (at < chunk.size()) {
            const std::optional<Candidate> next = capped_ ? std::nullopt : next_candidate(chunk, at, by_literal, whole_chunk);
            if (!next) break;
            if (next->from > at) pass_lines(chunk.substr(at, next->from - at));
            const std::string_view line = chunk.substr(next->from, next->to - next->from);
            take_line(line, next->matches || line_matches(line));
            at = next->to + 1;
        }
        if (at < chunk.size()) pass_lines(chunk.substr(at));
    }

    // The next line from `at` (a line start) on that may match; none when no line can.
    std::optional<Candidate> next_candidate(std::string_view chunk, std::size_t at, bool by_literal,
                                            bool whole_chunk) const {
        if (!search_.literal.empty()) {
            const std::size_t found = search_.literal.find(chunk, at, expressions_.scratch);
            if (found == std::string_view::npos) return std::nullopt;
            if (by_literal) return Candidate{line_start(chunk, found), chunk.find('\n', found), search_.literal_is_pattern};
        }
        if (whole_chunk) {
            re2::StringPiece match;
            if (!expressions_.chunk->Match(chunk, at, chunk.size(), RE2::UNANCHORED, &match, 1)) return std::nullopt;
            const std::size_t found = static_cast<std::size_t>(match.data() - chunk.data());
            if (found >= chunk.size()) return std::nullopt;  // an empty match after the last line
            // The match lies within one line (it never spans "\n"), and that line matches on its own.
            return Candidate{line_start(chunk, found), chunk.find('\n', found), true};
        }
        return Candidate{at, chunk.find('\n', at), false};
    }

    bool line_matches(std::string_view line) const {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!search_.literal.empty() && search_.literal.find(line, 0, expressions_.scratch) == std::string_view::npos)
            return false;
        return search_.literal_is_pattern || RE2::PartialMatch(line, *expressions_.line);
    }

    // Whole lines none of which matches: those a pending after-context still wants are taken one by
    // one, the rest are counted, their last few kept for the before-context of a later match.
    void pass_lines(std::string_view lines) {
        std::size_t at = 0;
        while (queued() && at < lines.size()) {
            const std::size_t end = lines.find('\n', at);
            take_line(lines.substr(at, end - at), false);
            at = end + 1;
        }
        if (at < lines.size()) skip_lines(lines.substr(at));
    }

    void skip_lines(std::string_view chunk) {
        if (search_.mode != Mode::Content) return;  // line numbers are only written in content mode
        if (search_.context == 0 || capped_) {
            // Counted only when a later line is taken, or the chunk ends: most files never match.
            count_skipped();
            skipped_ = chunk;
            return;
        }
        // Keep the last lines for the before-context of a match in the next chunk.
        std::vector<std::string_view> tail;
        std::size_t end = chunk.size() - 1;  // the final "\n"
        const std::uint64_t count = count_line_feeds(chunk);
        while (tail.size() < search_.context && end != std::string_view::npos) {
            const std::size_t start = end == 0 ? std::string_view::npos : chunk.rfind('\n', end - 1);
            const std::size_t from = start == std::string_view::npos ? 0 : start + 1;
            tail.push_back(chunk.substr(from, end - from));
            if (start == std::string_view::npos) break;
            end = start;
        }
        lines_ += count;
        for (std::size_t k = 0; k < tail.size(); ++k) remember(lines_ - 1 - k, tail[k]);
    }

    void remember(std::uint64_t index, std::string_view line) {
        Slot& slot = ring_[index % kRingSize];
        slot.index = index;
        slot.text = clip_line_200(line);
    }

    // Adds the lines skipped and not yet counted to the count.
    void count_skipped() {
        lines_ += count_line_feeds(skipped_);
        skipped_ = {};
    }

    // The next line of the file, and whether it matches.
    void take_line(std::string_view line, bool matches) {
        count_skipped();
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::uint64_t i = lines_++;
        const bool content = search_.mode == Mode::Content;
        if (content && (search_.context > 0 || queued())) remember(i, line);
        if (!capped_ && matches) {
            ++result_.matches;
            if (content) {
                if (!(search_.context > 0 || queued())) remember(i, line);
                const std::uint64_t c = search_.context;
                const std::uint64_t before = std::max(i >= c ? i - c : 0, window_end_);
                if (c > 0 && before < i) queue_.push_back({Segment::Lines, before, i - 1});
                queue_.push_back({Segment::Lines, i, i});
                if (c > 0) {
                    queue_.push_back({Segment::Lines, i + 1, i + c});
                    window_end_ = i + 1 + c;
                }
                ++result_.results;
                if (results_so_far() >= search_.max_results) {
                    queue_.push_back({Segment::Note, 0, 0});
                    capped_ = true;
                }
            }
        }
        drain(/*at_end=*/false);
    }

    void drain(bool at_end) {
        while (queued()) {
            Segment& segment = queue_[queue_head_];
            if (segment.kind == Segment::Note) {
                result_.body += kCapNote;
                pop_segment();
                continue;
            }
            if (at_end && lines_ == 0) {
                pop_segment();
                continue;
            }
            while (segment.from <= segment.to && segment.from < lines_) {
                const Slot& slot = ring_[segment.from % kRingSize];
                result_.body += fmt::format("{}:{}:{}\n", path_, segment.from + 1, slot.text);
                ++segment.from;
            }
            if (segment.from <= segment.to && !at_end) return;  // waits for lines still to come
            pop_segment();
        }
    }

    struct Slot {
        std::uint64_t index = ~std::uint64_t{0};
        std::string text;
    };

    const SearchSettings& search_;
    const ThreadExpressions& expressions_;
    const std::uint64_t base_results_;
    const std::string_view path_;
    FileResult result_;
    std::uint64_t lines_ = 0;
    std::string_view skipped_;  // whole lines passed over and not yet in `lines_`
    std::uint64_t window_end_ = 0;
    bool capped_ = false;
    // Segments from `queue_head_` on wait to be written; a vector, as most files never queue one.
    std::vector<Segment> queue_;
    std::size_t queue_head_ = 0;
    std::array<Slot, kRingSize> ring_;
};

// Fills `buffer` from the file; fewer bytes than its size mean the file has ended. None on an error.
std::optional<std::size_t> read_up_to(int fd, char* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t step = ::read(fd, buffer + got, size - got);
        if (step == 0) break;
        if (step < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        got += static_cast<std::size_t>(step);
    }
    return got;
}

// Reads and scans one file; none when it cannot be read or is not UTF-8 throughout. Each thread
// reuses its read buffer from file to file, so no read pays for clearing a fresh buffer. Plain
// descriptors rather than stdio: opening and closing a stdio stream takes a lock shared by the
// whole process, on which the threads would queue.
std::optional<FileResult> scan_file(const SearchSettings& settings, const std::string& full_path, std::string_view reported,
                                    std::uint64_t base_results) {
    thread_local std::vector<char> storage;
    const platform::process::FileDescriptor file(::open(full_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.is_open()) return std::nullopt;
    FileScan scan(settings, reported, base_results);
    std::size_t used = 0;  // bytes of an unfinished line kept from the last read
    for (;;) {
        if (storage.size() < used + kChunkBytes) storage.resize(used + kChunkBytes);
        const std::optional<std::size_t> got = read_up_to(file.get(), storage.data() + used, kChunkBytes);
        if (!got) return std::nullopt;
        const std::string_view data(storage.data(), used + *got);
        // A read shorter than asked for has met the end of the file (most files end in the first).
        if (*got < kChunkBytes) return scan.finish_rest(data);
        const std::size_t last_feed = data.rfind('\n');
        if (last_feed == std::string_view::npos) {  // one long line so far
            used = data.size();
            continue;
        }
        if (!scan.feed_lines(data.substr(0, last_feed + 1))) return std::nullopt;
        used = data.size() - last_feed - 1;
        std::memmove(storage.data(), storage.data() + last_feed + 1, used);
    }
}

// Adds a file's results to the totals, in walk order, and ends the search at the result limit.
void commit(Search& search, FileResult&& file) {
    if (file.matches == 0) return;
    search.matches += file.matches;
    search.results += file.results;
    search.files += 1;
    search.body += file.body;
    if (file.capped) {
        search.ended = true;
        return;
    }
    if (search.settings.mode == Mode::Count) {
        search.body += fmt::format("{}:{}\n", file.path, file.matches);
    } else if (search.settings.mode == Mode::FilesWithMatches) {
        search.body += file.path + "\n";
        search.results += 1;
        if (search.results >= search.settings.max_results) search.ended = true;
    }
}

// A file scanned on the pool counted no results before it. That holds for the real count too
// unless the file's results reach the limit from it: then the file is scanned again with the real
// count, so the limit cuts it at the same line as a scan in walk order would.
void commit_scanned_ahead(Search& search, const std::string& full_path, std::optional<FileResult>&& scanned) {
    if (!scanned) return;
    if (search.results > 0 && search.results + scanned->results >= search.settings.max_results) {
        const std::string path = std::move(scanned->path);
        scanned = scan_file(search.settings, full_path, path, search.results);
        if (!scanned) return;
    }
    commit(search, std::move(*scanned));
}

}  // namespace

std::string clip_line_200(std::string_view text) {
    return std::string(vantorel_core::trim_end(vantorel_core::cut_to_bytes(text, 200)));
}

ToolOutput run_grep_tool(const Json& arguments, const std::filesystem::path& root, const std::function<bool()>& stop) {
    const std::string* pattern = text_argument(arguments, "pattern");
    if (!pattern) return ToolOutput::failure("pattern 누락");
    RE2::Options options;
    options.set_case_sensitive(!bool_argument(arguments, "ignore_case"));
    options.set_log_errors(false);
    RE2 line_expression(*pattern, options);
    if (!line_expression.ok())
        return ToolOutput::failure(fmt::format(
            "정규식 오류: {}\n(grep 은 RE2 문법입니다 — lookahead(?=)/lookbehind(?<=)/backreference(\\1) 미지원. 단순 패턴으로 "
            "바꾸거나 여러 번 검색하세요.)",
            line_expression.error()));
    const std::uint64_t max_results = integer_argument(arguments, "max_results").value_or(kDefaultMaxResults);
    const std::uint64_t context = std::min(integer_argument(arguments, "context").value_or(0), kMaxContext);
    const Mode mode = mode_of(text_argument(arguments, "output_mode"));

    std::optional<platform::walk::Glob> glob;
    if (const std::string* glob_text = text_argument(arguments, "glob")) {
        auto compiled = platform::walk::Glob::compile(*glob_text);
        if (!compiled) return ToolOutput::failure(fmt::format("glob 오류: {}", compiled.error().message));
        glob = std::move(compiled.value());
    }
    std::string start = root.string();
    if (const std::string* path = text_argument(arguments, "path")) {
        auto confined = resolve_existing_in_root(root, *path);
        if (!confined) return ToolOutput::failure("루트 밖 경로 거부");
        start = confined->string();
    }

    const RequiredLiteral required = required_literal(*pattern, bool_argument(arguments, "ignore_case"));
    const Prefilter literal(required);
    const SearchSettings settings{next_search_serial(),
                                  *pattern,
                                  options,
                                  chunk_test_is_sound(*pattern),
                                  literal,
                                  required.whole_pattern,
                                  mode,
                                  mode == Mode::Content ? context : 0,
                                  max_results};
    Search search{settings};
    const std::string root_text = root.string();
    const std::shared_ptr<vantorel_core::WorkPool> pool = vantorel_core::file_pool();
    // Each file is one item for the pool, scanned ahead of the commit while it walks on; a thread
    // meets a large file (some are tens of megabytes) without keeping the others from the files
    // behind it. On one thread each file is scanned as the walk reaches it. The path a result shows
    // is made where the file is scanned, on the pool, unless the glob needed it already: the one
    // thread that walks and hands out files then does little more per file than walk.
    struct Pending {
        std::string full_path;
        std::optional<std::string> shown;
    };
    vantorel_core::OrderedItems<Pending, std::optional<FileResult>> ahead(
        *pool,
        [&settings, &root_text](const Pending& file) {
            if (file.shown) return scan_file(settings, file.full_path, *file.shown, 0);
            return scan_file(settings, file.full_path, shown_path(reported_path(root_text, file.full_path)), 0);
        },
        kFilesAheadPerThread);
    auto commit_oldest = [&] {
        auto [file, scanned] = ahead.take();
        if (!search.ended) commit_scanned_ahead(search, file.full_path, std::move(scanned));
    };
    // Asked at every walked entry and before each wait for a scan: a search over a large tree ends
    // within one file's scan of the stop.
    bool stopped = false;
    const auto stop_asked = [&] {
        if (stop && stop()) stopped = true;
        return stopped;
    };
    platform::walk::walk(start, platform::walk::search_tool_options(), [&](const platform::walk::WalkEntry& entry) {
        if (stop_asked()) return platform::walk::WalkControl::Stop;
        if (entry.kind != platform::walk::EntryKind::File) return platform::walk::WalkControl::Continue;
        std::optional<std::string> shown;
        if (glob) {
            std::string reported = reported_path(root_text, entry.path);
            if (!glob->matches(reported)) return platform::walk::WalkControl::Continue;
            shown = shown_path(std::move(reported));
        }
        // Results are committed as they come, so that the result limit ends the walk soon.
        while ((ahead.full() || ahead.ready()) && !search.ended && !stop_asked()) commit_oldest();
        if (stopped) return platform::walk::WalkControl::Stop;
        if (search.ended) return platform::walk::WalkControl::Stop;
        ahead.put({std::string(entry.path), std::move(shown)});
        return platform::walk::WalkControl::Continue;
    });
    while (!ahead.empty() && !search.ended && !stop_asked()) commit_oldest();
    if (stopped) return ToolOutput::failure(std::string(kStoppedCallText));
    if (search.body.empty()) return ToolOutput::success("(일치 없음)");
    return ToolOutput::success(fmt::format("# {} 파일, {} 매치\n", search.files, search.matches) + search.body);
}

ToolOutput handlers::grep(BuiltinTools& tools, const Json& arguments) {
    return run_grep_tool(arguments, tools.root(), tools.stop_check());
}

}  // namespace agent
