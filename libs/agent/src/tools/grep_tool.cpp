// grep: a regular expression over the lines of the project's files. Files are read in chunks of whole
// lines, so memory stays at one chunk plus the file's pending results; a file's results count only
// once the whole file has proved to be valid UTF-8. The files are scanned on the file pool, a few
// per thread ahead of the walk, and their results committed in walk order: the output, its order
// and the result limit are those of a scan file after file, and the limit ends the walk.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/core.h>
#include <re2/re2.h>

#include "agent/tools/path_confinement.hpp"
#include "agent/tools/search_tools.hpp"
#include "agent/tools/tool_arguments.hpp"
#include "base/utf8.hpp"
#include "base/work_pool.hpp"
#include "platform/process/pipe.hpp"
#include "platform/walk/glob.hpp"
#include "platform/walk/walker.hpp"
#include "tools/tool_handlers.hpp"
#include "vantorel_core/text/text.hpp"

namespace agent {

namespace {

constexpr std::uint64_t kDefaultMaxResults = 100;
constexpr std::uint64_t kMaxContext = 10;
constexpr std::size_t kChunkBytes = 256 * 1024;
constexpr std::size_t kFirstBatchFiles = 4;  // files per job on the pool at first
constexpr std::size_t kBatchFiles = 64;       // and once the walk is under way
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

// The number of "\n" bytes, eight at a time: most lines are short, so a search per line would
// cost a call each.
std::uint64_t count_line_feeds(std::string_view text) {
    constexpr std::uint64_t feeds = 0x0A0A0A0A0A0A0A0AULL, low7 = 0x7F7F7F7F7F7F7F7FULL, high = 0x8080808080808080ULL;
    std::uint64_t count = 0;
    std::size_t at = 0;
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

// Literal text that every match of `pattern` holds: the plain characters it begins with, when it
// has no alternation. Empty when there is none to rely on.
std::string required_literal(std::string_view pattern, bool ignore_case) {
    if (ignore_case || pattern.find('|') != std::string_view::npos) return {};
    std::size_t end = 0;
    while (end < pattern.size() && (std::isalnum(static_cast<unsigned char>(pattern[end])) || pattern[end] == '_' ||
                                    pattern[end] == ' ' || pattern[end] == '-' || pattern[end] == ':'))
        ++end;
    // A quantifier after the text may make its last character optional.
    if (end < pattern.size() && std::string_view("*?{+").find(pattern[end]) != std::string_view::npos && end > 0) --end;
    return std::string(pattern.substr(0, end));
}

// How common a byte is in source text, 0 for the rarest; the finder below looks for the two
// rarest bytes of its literal, so that few places need a full comparison.
int byte_commonness(unsigned char byte) {
    static constexpr std::string_view kCommonFirst =
        " etaoinsrlcdhupmf\n\tgby.,;()w=_\"v:k-/'>x<*0{}1[]j2#q&z+";
    const std::size_t at = kCommonFirst.find(static_cast<char>(std::tolower(byte)));
    if (at == std::string_view::npos) return 0;
    // Capitals are rarer than their small letters.
    return static_cast<int>(kCommonFirst.size() - at) * 2 - (std::isupper(byte) ? 1 : 0);
}

// Finds a literal in a text. The candidates are the places where the literal's two rarest bytes
// stand at their offsets from it, sixteen places at a time; only they are compared in full. The
// library's memmem stops far more often, at every place where a chosen pair of bytes matches.
class LiteralFinder {
public:
    explicit LiteralFinder(std::string_view literal) : literal_(literal) {
        if (literal_.size() < 2) return;
        for (std::size_t i = 1; i < literal_.size(); ++i)
            if (rank(i) < rank(first_)) first_ = i;
        second_ = first_ == 0 ? 1 : 0;
        for (std::size_t i = 0; i < literal_.size(); ++i)
            if (i != first_ && literal_[i] != literal_[first_] && rank(i) < rank(second_)) second_ = i;
    }

    bool empty() const { return literal_.empty(); }

    bool found_in(std::string_view text) const {
        const std::size_t n = literal_.size();
        if (n == 0) return true;
        if (text.size() < n) return false;
        if (n == 1) return std::memchr(text.data(), literal_[0], text.size()) != nullptr;
        const char* data = text.data();
        const std::size_t starts = text.size() - n + 1;  // the places the literal may begin
        const char a = literal_[first_], b = literal_[second_];
        std::size_t at = 0;
#if defined(__SSE2__)
        const __m128i want_a = _mm_set1_epi8(a), want_b = _mm_set1_epi8(b);
        for (; at + 16 <= starts; at += 16) {
            const __m128i got_a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + first_));
            const __m128i got_b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + second_));
            unsigned mask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(got_a, want_a), _mm_cmpeq_epi8(got_b, want_b))));
            while (mask != 0) {
                if (std::memcmp(data + at + static_cast<unsigned>(__builtin_ctz(mask)), literal_.data(), n) == 0)
                    return true;
                mask &= mask - 1;
            }
        }
#endif
        for (; at < starts; ++at)
            if (data[at + first_] == a && data[at + second_] == b && std::memcmp(data + at, literal_.data(), n) == 0)
                return true;
        return false;
    }

private:
    int rank(std::size_t i) const { return byte_commonness(static_cast<unsigned char>(literal_[i])); }

    std::string_view literal_;
    std::size_t first_ = 0;
    std::size_t second_ = 0;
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
    const RE2& line_expression;
    const RE2* chunk_expression;  // none when the chunk test is not sound
    const LiteralFinder& literal;  // held by every matching line; may be empty
    Mode mode;
    std::uint64_t context;
    std::uint64_t max_results;
};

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
    std::string body;
    bool ended = false;
};

// One file's scan, as if `base_results` results had been counted before it. Its results are held
// here until the file has been read to its end as UTF-8.
class FileScan {
public:
    FileScan(const SearchSettings& settings, std::string path, std::uint64_t base_results)
        : search_(settings), base_results_(base_results) {
        result_.path = std::move(path);
    }

    // Whole lines, each ended by "\n".
    bool feed_lines(std::string_view chunk) {
        if (!valid_utf8_fast(chunk)) return false;
        if (can_skip(chunk)) {
            skip_lines(chunk);
            return true;
        }
        scan_lines(chunk);
        return true;
    }

    // The rest of the file: whole lines, then perhaps a last line without "\n". When nothing in it
    // can match, its lines need not even be counted.
    std::optional<FileResult> finish_rest(std::string_view rest) {
        // A file in which nothing matched gives no results, UTF-8 or not: most files need no check.
        if (result_.matches == 0 && can_skip(rest)) return finish({});
        if (!valid_utf8_fast(rest)) return std::nullopt;
        if (can_skip(rest)) return finish({});
        const std::size_t last_feed = rest.rfind('\n');
        const std::size_t whole = last_feed == std::string_view::npos ? 0 : last_feed + 1;
        scan_lines(rest.substr(0, whole));
        return finish(rest.substr(whole));
    }

    // The last line, without "\n" (may be empty: then there is none); none when it is not UTF-8.
    std::optional<FileResult> finish(std::string_view last) {
        if (!valid_utf8_fast(last)) return std::nullopt;
        if (!last.empty()) scan_line(last);
        // After-context cannot run past the last line.
        for (std::size_t k = queue_head_; k < queue_.size(); ++k) {
            Segment& segment = queue_[k];
            if (segment.kind == Segment::Lines && segment.to >= lines_) segment.to = lines_ == 0 ? 0 : lines_ - 1;
        }
        drain(/*at_end=*/true);
        result_.capped = capped_;
        return std::move(result_);
    }

private:
    struct Segment {
        enum Kind { Lines, Note } kind;
        std::uint64_t from;
        std::uint64_t to;  // inclusive
    };

    bool queued() const { return queue_head_ < queue_.size(); }
    void pop_segment() {
        if (++queue_head_ < queue_.size()) return;
        queue_.clear();
        queue_head_ = 0;
    }

    std::uint64_t results_so_far() const { return base_results_ + result_.results; }

    bool can_skip(std::string_view chunk) const {
        if (queued()) return false;
        if (capped_) return true;
        // Far cheaper than the expression's own scan, which stops at every occurrence of its first byte.
        if (!search_.literal.empty() && !search_.literal.found_in(chunk)) return true;
        if (!search_.chunk_expression) return false;
        if (std::memchr(chunk.data(), '\r', chunk.size())) return false;
        return !RE2::PartialMatch(chunk, *search_.chunk_expression);
    }

    void skip_lines(std::string_view chunk) {
        if (search_.mode != Mode::Content || search_.context == 0 || capped_) {
            lines_ += count_line_feeds(chunk);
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

    // Whole lines, each ended by "\n".
    void scan_lines(std::string_view chunk) {
        std::size_t at = 0;
        while (at < chunk.size()) {
            const std::size_t end = chunk.find('\n', at);
            scan_line(chunk.substr(at, end - at));
            at = end + 1;
        }
    }

    void remember(std::uint64_t index, std::string_view line) {
        Slot& slot = ring_[index % kRingSize];
        slot.index = index;
        slot.text = clip_line_200(line);
    }

    void scan_line(std::string_view line) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::uint64_t i = lines_++;
        const bool content = search_.mode == Mode::Content;
        if (content && (search_.context > 0 || queued())) remember(i, line);
        if (!capped_ && RE2::PartialMatch(line, search_.line_expression)) {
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
                result_.body += fmt::format("{}:{}:{}\n", result_.path, segment.from + 1, slot.text);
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
    const std::uint64_t base_results_;
    FileResult result_;
    std::uint64_t lines_ = 0;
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
std::optional<FileResult> scan_file(const SearchSettings& settings, const std::string& full_path, std::string reported,
                                    std::uint64_t base_results) {
    thread_local std::vector<char> storage;
    const platform::process::FileDescriptor file(::open(full_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.is_open()) return std::nullopt;
    FileScan scan(settings, std::move(reported), base_results);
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
        scanned = scan_file(search.settings, full_path, std::move(scanned->path), search.results);
        if (!scanned) return;
    }
    commit(search, std::move(*scanned));
}

}  // namespace

std::string clip_line_200(std::string_view text) {
    return std::string(vantorel_core::trim_end(vantorel_core::cut_to_bytes(text, 200)));
}

ToolOutput run_grep_tool(const Json& arguments, const std::filesystem::path& root) {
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
    std::unique_ptr<RE2> chunk_expression;
    if (chunk_test_is_sound(*pattern)) {
        RE2::Options chunk_options = options;
        chunk_options.set_never_nl(true);
        chunk_expression = std::make_unique<RE2>("(?m)" + *pattern, chunk_options);
        if (!chunk_expression->ok()) chunk_expression.reset();
    }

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

    const std::string literal_text = required_literal(*pattern, bool_argument(arguments, "ignore_case"));
    const LiteralFinder literal(literal_text);
    const SearchSettings settings{line_expression, chunk_expression.get(), literal, mode,
                                  mode == Mode::Content ? context : 0, max_results};
    Search search{settings};
    const std::string root_text = root.string();
    const std::shared_ptr<vantorel_core::WorkPool> pool = vantorel_core::file_pool();
    // Files go to the pool in batches: a job per file would cost more in waking threads than the
    // scan of a small file. The first batches are small, so that every thread soon has work; on one
    // thread each file is scanned as the walk reaches it.
    std::size_t batch_files = pool->size() > 1 ? kFirstBatchFiles : 1;
    struct Pending {
        std::string full_path;
        std::string reported;
    };
    struct Scanned {
        std::string full_path;
        std::optional<FileResult> result;
    };
    std::vector<Pending> batch;
    vantorel_core::OrderedJobs<std::vector<Scanned>> ahead(*pool, 16);
    auto submit_batch = [&] {
        ahead.submit([&settings, files = std::move(batch)] {
            std::vector<Scanned> scanned;
            scanned.reserve(files.size());
            for (const Pending& file : files)
                scanned.push_back({file.full_path, scan_file(settings, file.full_path, file.reported, 0)});
            return scanned;
        });
        batch.clear();
        if (pool->size() > 1) batch_files = std::min(2 * batch_files, kBatchFiles);
    };
    auto commit_oldest = [&] {
        for (Scanned& file : ahead.take()) {
            if (search.ended) break;
            commit_scanned_ahead(search, file.full_path, std::move(file.result));
        }
    };
    platform::walk::walk(start, platform::walk::search_tool_options(), [&](const platform::walk::WalkEntry& entry) {
        if (entry.kind != platform::walk::EntryKind::File) return platform::walk::WalkControl::Continue;
        std::string reported = reported_path(root_text, entry.path);
        if (glob && !glob->matches(reported)) return platform::walk::WalkControl::Continue;
        batch.push_back({std::string(entry.path), std::move(reported)});
        if (batch.size() < batch_files) return platform::walk::WalkControl::Continue;
        submit_batch();
        while (ahead.full() && !search.ended) commit_oldest();
        return search.ended ? platform::walk::WalkControl::Stop : platform::walk::WalkControl::Continue;
    });
    if (!batch.empty() && !search.ended) submit_batch();
    while (!ahead.empty() && !search.ended) commit_oldest();
    if (search.body.empty()) return ToolOutput::success("(일치 없음)");
    return ToolOutput::success(fmt::format("# {} 파일, {} 매치\n", search.files, search.matches) + search.body);
}

ToolOutput handlers::grep(BuiltinTools& tools, const Json& arguments) { return run_grep_tool(arguments, tools.root()); }

}  // namespace agent
