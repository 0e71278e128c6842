// read_file, write_file and list_dir.
#include <algorithm>
#include <filesystem>

#include <fmt/core.h>

#include "agent/tools/path_confinement.hpp"
#include "agent/tools/result_cut.hpp"
#include "agent/tools/search_tools.hpp"
#include "agent/tools/tool_arguments.hpp"
#include "base/utf8.hpp"
#include "tools/confined_files.hpp"
#include "tools/tool_handlers.hpp"

namespace agent::handlers {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kDefaultLimit = 2000;
constexpr std::size_t kLineBytes = 2000;
constexpr const char* kInvalidUtf8 = "stream did not contain valid UTF-8";

enum class LineRead { Line, End, Failed };

// One line without its "\n" and a "\r" before it; a line that is not UTF-8 is a failure.
LineRead next_line(platform::process::BufferedReader& reader, std::string& line, std::string& error) {
    line.clear();
    auto got = reader.read_line(line);
    if (!got) {
        error = got.error().message;
        return LineRead::Failed;
    }
    if (*got == 0) return LineRead::End;
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    if (!vantorel_core::is_valid_utf8(line)) {
        error = kInvalidUtf8;
        return LineRead::Failed;
    }
    return LineRead::Line;
}

std::size_t decimal_width(std::uint64_t number) {
    std::size_t width = 1;
    while (number >= 10) {
        number /= 10;
        ++width;
    }
    return width;
}

// A line as the window shows it: past kLineBytes, cut on a character boundary and marked.
std::string shown_line(const std::string& line) {
    if (line.size() <= kLineBytes) return line;
    return std::string(vantorel_core::cut_to_bytes(line, kLineBytes)) + "… (줄 잘림)";
}

// The size of a window of `count` lines from `offset` whose shown lines hold `shown_bytes` bytes: each
// line gets its number right-aligned to the width of the last one, a tab and a line feed.
std::size_t window_bytes(std::uint64_t offset, std::size_t count, std::size_t shown_bytes) {
    return shown_bytes + count * (decimal_width(offset + count - 1) + 2);
}

std::string trailer(std::uint64_t first, std::uint64_t last) {
    return fmt::format("… ({}–{} 줄 표시, 이후 더 있음 — 더 보려면 offset={} 로 다시)\n", first, last, last + 1);
}

}  // namespace

ToolOutput read_file(BuiltinTools& tools, const Json& arguments) {
    const std::string* path = text_argument(arguments, "path");
    if (!path) return ToolOutput::failure("path 누락");
    auto resolved = resolve_new_in_root(tools.root(), *path);
    if (!resolved) return ToolOutput::failure("루트 밖 경로 거부");
    auto file = confined::open_for_reading(tools.root(), *resolved);
    if (!file)
        return ToolOutput::failure(
            fmt::format("읽기 실패: {} (바이너리면 read_file 대신 다른 방법으로)", file.error().message));
    const std::uint64_t offset = std::max<std::uint64_t>(integer_argument(arguments, "offset").value_or(1), 1);
    // A limit of 0 is what a model sends for "no limit given": it reads the default window, never an
    // empty one that would look like an empty file.
    std::uint64_t limit = integer_argument(arguments, "limit").value_or(kDefaultLimit);
    if (limit == 0) limit = kDefaultLimit;

    platform::process::BufferedReader reader(std::make_unique<platform::files::ReadFile>(std::move(file.value())));
    std::string line;
    std::string error;
    const auto read_failure = [&] { return ToolOutput::failure(fmt::format("읽기 실패: {} (바이너리?)", error)); };

    std::uint64_t skipped = 0;
    bool at_end = false;
    while (skipped < offset - 1) {
        LineRead read = next_line(reader, line, error);
        if (read == LineRead::Failed) return read_failure();
        if (read == LineRead::End) {
            at_end = true;
            break;
        }
        ++skipped;
    }
    // Each line is kept as it is shown: cut at kLineBytes with its marker. The window also ends before the
    // formatted text would pass the turn's result cut, so a read is never shortened in its middle and its
    // trailer always names the next line to read.
    std::vector<std::string> collected;
    std::size_t shown_bytes = 0;
    bool stopped_by_size = false;
    while (!at_end && collected.size() < limit) {
        LineRead read = next_line(reader, line, error);
        if (read == LineRead::Failed) return read_failure();
        if (read == LineRead::End) {
            at_end = true;
            break;
        }
        collected.push_back(shown_line(line));
        shown_bytes += collected.back().size();
        if (window_bytes(offset, collected.size(), shown_bytes) > kCutThreshold) {
            stopped_by_size = true;
            break;
        }
    }
    if (collected.empty()) {
        if (skipped > 0) return ToolOutput::failure(fmt::format("offset {} 이 파일 총 {} 줄을 넘음", offset, skipped));
        return ToolOutput::success("(빈 파일)");
    }
    const bool more_follows = stopped_by_size || (!at_end && next_line(reader, line, error) != LineRead::End);
    if (more_follows) {
        // Room for the trailer: lines go back to the file until the window and its trailer fit.
        while (collected.size() > 1 && window_bytes(offset, collected.size(), shown_bytes) +
                                               trailer(offset, offset + collected.size() - 1).size() >
                                           kCutThreshold) {
            shown_bytes -= collected.back().size();
            collected.pop_back();
        }
    }

    const std::uint64_t last = offset + collected.size() - 1;
    const std::size_t width = decimal_width(last);
    std::string text;
    text.reserve(window_bytes(offset, collected.size(), shown_bytes));
    std::uint64_t number = offset;
    for (const std::string& content : collected) {
        text += fmt::format("{:>{}}\t{}\n", number, width, content);
        ++number;
    }
    if (more_follows) text += trailer(offset, last);
    return ToolOutput::success(std::move(text));
}

ToolOutput write_file(BuiltinTools& tools, const Json& arguments) {
    const std::string* path = text_argument(arguments, "path");
    const std::string* content = text_argument(arguments, "content");
    if (!path || !content) return ToolOutput::failure("path/content 누락");
    auto resolved = resolve_new_in_root(tools.root(), *path);
    if (!resolved) return ToolOutput::failure("루트 밖 경로 거부");
    if (auto written = confined::write_whole(tools.root(), *resolved, *content); !written)
        return ToolOutput::failure(fmt::format("쓰기 실패: {}", written.error().message));
    return ToolOutput::success(fmt::format("{} 작성 완료 ({} bytes)", *path, content->size()));
}

ToolOutput list_dir(BuiltinTools& tools, const Json& arguments) {
    const std::string* path_argument = text_argument(arguments, "path");
    const std::string path = path_argument ? *path_argument : ".";
    std::error_code error;
    const fs::path canonical_root = fs::canonical(tools.root(), error);
    if (error) return ToolOutput::failure("루트 경로 해석 실패");
    const fs::path directory = fs::canonical(tools.root() / fs::path(path), error);
    if (error) return ToolOutput::failure(fmt::format("디렉터리 읽기 실패: {}", confined::error_text(error)));
    if (!lies_inside(canonical_root, directory)) return ToolOutput::failure("루트 밖 경로 거부");
    fs::directory_iterator listing(directory, error);
    if (error) return ToolOutput::failure(fmt::format("디렉터리 읽기 실패: {}", confined::error_text(error)));
    std::vector<std::string> names;
    for (; listing != fs::directory_iterator(); listing.increment(error)) {
        if (error) break;
        // A name's line feed is shown as "\n", so it never makes a listed line of its own.
        std::string name = shown_path(listing->path().filename().string());
        std::error_code kind_error;
        if (fs::is_directory(listing->path(), kind_error)) name += '/';
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) text += (i ? "\n" : "") + names[i];
    return ToolOutput::success(std::move(text));
}

}  // namespace agent::handlers
