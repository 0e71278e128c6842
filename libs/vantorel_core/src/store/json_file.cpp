#include "vantorel_core/store/json_file.hpp"

#include "vantorel_core/store/json_file_kept.hpp"
#include "vantorel_core/store/json_top_level.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "base/utf8.hpp"
#include "platform/process/regular_file.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/store/whole_file.hpp"

namespace vantorel_core {

namespace {

struct DuplicateKey {};
struct TooDeep {};

std::atomic<std::uint64_t> temp_counter{0};

}  // namespace

std::optional<Json> parse_json_strict(std::string_view text) { return parse_json(text, JsonParseOptions{}); }

std::optional<Json> parse_outside_json(std::string_view text) {
    JsonParseOptions options;
    options.reject_repeated_keys = false;
    return parse_json(text, options);
}

std::optional<Json> outside_json_top_level(std::string_view text, const Json& stand_in) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
    if (!is_valid_utf8(text)) return std::nullopt;
    // The top-level object is kept; every container below it is dropped as it starts, so it is only
    // checked for syntax, and its member's name is noted to be given the stand-in.
    std::vector<std::string> container_members;
    std::string last_key;
    auto callback = [&](int depth, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::key:
                if (depth == 1) last_key = parsed.get<std::string>();
                return true;
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                if (depth == 0) return event == Json::parse_event_t::object_start;
                if (depth == 1) container_members.push_back(last_key);
                return false;
            default:
                return true;
        }
    };
    Json top;
    try {
        top = Json::parse(text.begin(), text.end(), callback, /*allow_exceptions=*/true, /*ignore_comments=*/false);
    } catch (const Json::exception&) {
        return std::nullopt;
    }
    if (!top.is_object()) return std::nullopt;
    for (const std::string& name : container_members) top[name] = stand_in;
    return top;
}

std::optional<Json> parse_json(std::string_view text, const JsonParseOptions& options) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
    if (!is_valid_utf8(text)) return std::nullopt;
    // One set of seen keys per open object, to refuse a key given twice.
    std::vector<std::set<std::string>> open_objects;
    auto callback = [&](int depth, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                if (static_cast<std::size_t>(depth) >= options.max_depth) throw TooDeep{};
                if (event == Json::parse_event_t::object_start && options.reject_repeated_keys)
                    open_objects.emplace_back();
                break;
            case Json::parse_event_t::object_end:
                if (options.reject_repeated_keys) open_objects.pop_back();
                break;
            case Json::parse_event_t::key:
                if (options.reject_repeated_keys && !open_objects.back().insert(parsed.get<std::string>()).second)
                    throw DuplicateKey{};
                break;
            default:
                break;
        }
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), callback, /*allow_exceptions=*/true,
                           /*ignore_comments=*/false);
    } catch (const DuplicateKey&) {
        return std::nullopt;
    } catch (const TooDeep&) {
        return std::nullopt;
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

std::string decode_string(const Json& value) {
    if (!value.is_string()) throw DecodeError("expected a string");
    return value.get<std::string>();
}

bool decode_bool(const Json& value) {
    if (!value.is_boolean()) throw DecodeError("expected a boolean");
    return value.get<bool>();
}

std::uint64_t decode_u64(const Json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer()) {
        std::int64_t n = value.get<std::int64_t>();
        if (n >= 0) return static_cast<std::uint64_t>(n);
    }
    throw DecodeError("expected an unsigned whole number");
}

std::int64_t decode_i64(const Json& value) {
    if (value.is_number_unsigned()) {
        std::uint64_t n = value.get<std::uint64_t>();
        if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(n);
    } else if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    throw DecodeError("expected a whole number");
}

std::uint32_t decode_u32(const Json& value) {
    std::uint64_t n = decode_u64(value);
    if (n > std::numeric_limits<std::uint32_t>::max()) throw DecodeError("number out of range");
    return static_cast<std::uint32_t>(n);
}

std::uint8_t decode_u8(const Json& value) {
    std::uint64_t n = decode_u64(value);
    if (n > std::numeric_limits<std::uint8_t>::max()) throw DecodeError("number out of range");
    return static_cast<std::uint8_t>(n);
}

std::int32_t decode_i32(const Json& value) {
    std::int64_t n = decode_i64(value);
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
        throw DecodeError("number out of range");
    return static_cast<std::int32_t>(n);
}

double decode_f64(const Json& value) {
    if (!value.is_number()) throw DecodeError("expected a number");
    return value.get<double>();
}

float decode_f32(const Json& value) {
    double d = decode_f64(value);
    float f = static_cast<float>(d);
    if (!std::isfinite(f)) throw DecodeError("number out of range");
    return f;
}

RecordReader::RecordReader(const Json& value, std::initializer_list<std::string_view> keys_in_order)
    : value_(value), keys_(keys_in_order) {
    if (value_.is_array()) {
        if (value_.size() > keys_.size()) throw DecodeError("too many fields");
    } else if (!value_.is_object()) {
        throw DecodeError("expected an object");
    }
}

const Json* RecordReader::find(std::string_view key) const {
    if (value_.is_object()) {
        auto it = value_.find(std::string(key));
        return it == value_.end() ? nullptr : &*it;
    }
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == key) return i < value_.size() ? &value_[i] : nullptr;
    }
    return nullptr;
}

const Json& RecordReader::required(std::string_view key) const {
    const Json* field = find(key);
    if (field == nullptr) throw DecodeError("missing field " + std::string(key));
    return *field;
}

namespace {

// Writes `bytes` to a temporary file beside `target`, flushes it and renames it over the target.
bool write_bytes_atomic(const std::filesystem::path& target, std::string_view bytes, std::string& error) {
    const std::filesystem::path temp = counter_temp_path(target, std::nullopt);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    const bool complete = written == bytes.size() && ::fsync(fd) == 0;
    const int cause = errno;
    const bool closed = ::close(fd) == 0;
    if (!complete || !closed || ::rename(temp.c_str(), target.c_str()) != 0) {
        error = std::strerror(complete && closed ? errno : cause);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// The bytes of a kept copy, or none when there is no file at that name.
std::optional<std::string> kept_bytes(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return std::nullopt;
    const WholeFile read = read_file_bytes(path);
    return read.ok() ? read.contents : std::string();
}

// Whether `a` and `b` are one file (two links to one inode).
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat first {}, second {};
    return ::lstat(a.c_str(), &first) == 0 && ::lstat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Where the copy goes: "<file>.bad" when there is none yet, else the first free "<file>.bad.N". An earlier
// copy is never replaced: each may be the only record of what the user had. `already` is set when a copy
// with the same bytes (or a link to the same file) is kept already.
struct BadCopyPlace {
    std::filesystem::path path;
    bool already = false;
};
BadCopyPlace bad_copy_path(const std::filesystem::path& path, const std::optional<std::string>& bytes) {
    std::filesystem::path bad = path;
    bad += ".bad";
    for (std::uint64_t n = 1;; ++n) {
        const std::optional<std::string> kept = kept_bytes(bad);
        if (!kept) return {bad, false};
        if ((bytes && *kept == *bytes) || same_file(path, bad)) return {bad, true};
        bad = path;
        bad += ".bad." + std::to_string(n);
    }
}

// Keeps what was judged unreadable beside the file (see `bad_copy_path`): the bytes that were read, or,
// when nothing could be read from a regular file, a second link to it. A folder, FIFO or device in place of
// the file holds nothing to keep and is never linked (each start would add another name for it). The file
// itself is left where it is: readers take no lock, so the file at the path may already be a newer save,
// which must never be moved or replaced here; the next save replaces the damaged file. Returns where the
// copy is, when there is one.
std::optional<std::filesystem::path> keep_bad_copy(const std::filesystem::path& path,
                                                   const std::optional<std::string>& bytes,
                                                   const std::string& reason) {
    if (!bytes) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
            log::warn("vantorel", "읽을 수 없는 파일은 일반 파일이 아니어서 보존하지 않음 {}: {}", path.string(), reason);
            return std::nullopt;
        }
    }
    const BadCopyPlace target = bad_copy_path(path, bytes);
    const std::filesystem::path& bad = target.path;
    if (target.already) {
        log::warn("vantorel", "읽을 수 없는 파일은 이미 보존됨 {}: {}", path.string(), reason);
        return bad;
    }
    std::string error;
    bool kept = false;
    if (bytes) {
        kept = write_bytes_atomic(bad, *bytes, error);
    } else {
        const std::filesystem::path temp = counter_temp_path(bad, std::nullopt);
        kept = ::link(path.c_str(), temp.c_str()) == 0;
        if (kept && ::rename(temp.c_str(), bad.c_str()) != 0) {
            kept = false;
            ::unlink(temp.c_str());
        }
        if (!kept) error = std::strerror(errno);
    }
    if (!kept) {
        log::warn("vantorel", "읽을 수 없는 파일 보존 실패 {}: {} ({})", path.string(), reason, error);
        return std::nullopt;
    }
    log::warn("vantorel", "읽을 수 없는 파일을 {}(으)로 보존: {}", bad.string(), reason);
    return bad;
}

}  // namespace

ReadOutcome read_json_file_kept(const std::filesystem::path& path,
                               const std::function<std::vector<std::string>(const Json&)>& decode,
                               std::optional<std::filesystem::path>* kept_as) {
    const auto keep = [&](const std::optional<std::string>& bytes, const std::string& reason) {
        std::optional<std::filesystem::path> kept = keep_bad_copy(path, bytes, reason);
        if (kept_as) *kept_as = std::move(kept);
    };
    // Through the whole-file reader: a folder, a FIFO or a device (a link to /dev/zero, say) in place of
    // the file is refused without waiting on it or reading it without end, and kept aside like invalid
    // content.
    const WholeFile read = read_file_bytes(path);
    if (!read.ok()) {
        std::error_code error;
        const bool exists = std::filesystem::exists(std::filesystem::symlink_status(path, error));
        if (read.error->failure == ReadFailure::Missing && !exists) return ReadOutcome::Missing;
        keep(std::nullopt, read.error->failure == ReadFailure::ReadFailed ||
                                                  read.error->failure == ReadFailure::Missing
                                              ? std::string("read failed")
                                              : read.error->message());
        return ReadOutcome::Unreadable;
    }
    const std::string& text = read.contents;
    std::optional<Json> value = parse_json_strict(text);
    if (!value) {
        keep(text, "invalid JSON");
        return ReadOutcome::Unreadable;
    }
    try {
        const std::vector<std::string> fallen_back = decode(*value);
        if (!fallen_back.empty()) {
            std::string reason = "bad value:";
            for (const std::string& part : fallen_back) reason += " " + part;
            keep(text, reason);
        }
    } catch (const DecodeError& error) {
        keep(text, error.what());
        return ReadOutcome::Unreadable;
    } catch (const Json::exception& error) {
        keep(text, error.what());
        return ReadOutcome::Unreadable;
    }
    return ReadOutcome::Ok;
}

ReadOutcome read_json_file_with(const std::filesystem::path& path, const std::function<void(const Json&)>& decode) {
    return read_json_file_kept(path, [&](const Json& value) {
        decode(value);
        return std::vector<std::string>{};
    });
}

std::string to_compact_json(const Json& value) {
    return value.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

std::string to_pretty_json(const Json& value) {
    return value.dump(2, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

std::filesystem::path counter_temp_path(const std::filesystem::path& target, std::optional<std::string_view> tag) {
    std::uint64_t n = temp_counter.fetch_add(1);
    std::string extension = std::to_string(::getpid()) + "." + std::to_string(n);
    if (tag) extension += "." + std::string(*tag);
    extension += ".tmp";
    std::filesystem::path temp = target;
    temp.replace_extension(extension);
    return temp;
}

Status write_json_atomic(const std::filesystem::path& target, const Json& value, std::optional<std::string_view> tag) {
    std::string owned_tag = tag ? std::string(*tag) : std::string();
    bool has_tag = tag.has_value();
    return write_json_atomic_with(target, value, [&](const std::filesystem::path& path) {
        return counter_temp_path(path, has_tag ? std::optional<std::string_view>(owned_tag) : std::nullopt);
    });
}

Status write_json_atomic_with(const std::filesystem::path& target, const Json& value, const TempPathRule& temp_path,
                              const AtomicWriteTexts& texts) {
    auto failure = [&](const std::string& context, const std::string& cause) {
        return Error{context + ": " + cause};
    };
    if (target.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(target.parent_path(), error);
        if (error) return failure(texts.create_folder, error.message());
    }
    std::string text;
    try {
        text = to_pretty_json(value);
    } catch (const Json::exception& error) {
        return failure(texts.serialise, error.what());
    }
    std::filesystem::path temp = temp_path(target);
    // Whatever is left at the temporary name is replaced by the rename, but a named pipe there would hold the
    // write at its open: only a regular file is opened.
    int fd = platform::process::open_regular_file(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return failure(texts.write_temporary, temp.string() + ": " + std::strerror(errno));
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::string cause = n < 0 ? std::strerror(errno) : "wrote nothing";
            ::close(fd);
            return failure(texts.write_temporary, temp.string() + ": " + cause);
        }
        written += static_cast<std::size_t>(n);
    }
    // Flushed before the rename, so a crash leaves the old file or the new one, never a torn one.
    const bool synced = ::fsync(fd) == 0;
    const int sync_error = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed)
        return failure(texts.write_temporary, temp.string() + ": " + std::strerror(synced ? errno : sync_error));
    if (::rename(temp.c_str(), target.c_str()) != 0) return failure(texts.rename, std::strerror(errno));
    return Status::success();
}

}  // namespace vantorel_core
