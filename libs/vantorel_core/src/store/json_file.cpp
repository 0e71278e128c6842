#include "vantorel_core/store/json_file.hpp"

#include "vantorel_core/store/json_file_kept.hpp"
#include "vantorel_core/store/json_top_level.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
#include "vantorel_core/store/write_outcomes.hpp"

namespace vantorel_core {

namespace {

std::atomic<std::uint64_t> temp_counter{0};

// Builds the value from the parser's events in one pass. nlohmann's own builders are not used: the one with
// a callback walks its parent's members again whenever an object ends, which makes a long array of objects
// cost quadratic time. Depth, repeated keys and memory are checked as each event arrives, so a refused text
// stops the parse where it is refused.
class ValueBuilder : public nlohmann::json_sax<Json> {
public:
    ValueBuilder(const JsonParseOptions& options, std::size_t text_bytes, std::size_t skip_depth)
        : options_(options), skip_depth_(skip_depth) {
        memory_left_ = options.max_memory_factor == 0
                           ? std::numeric_limits<std::size_t>::max()
                           : options.memory_floor + std::min(text_bytes, std::numeric_limits<std::size_t>::max() / 64) *
                                                        options.max_memory_factor;
    }

    Json take() { return std::move(root_); }
    // The members of the top level that held an array or object when containers below it are skipped.
    std::vector<std::string>& skipped_members() { return skipped_members_; }

    bool null() override { return add(Json(nullptr)); }
    bool boolean(bool value) override { return add(Json(value)); }
    bool number_integer(number_integer_t value) override { return add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(Json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return add(Json(value)); }
    bool string(string_t& value) override {
        if (!charge(heap_bytes_of(value))) return false;
        return add(Json(std::move(value)));
    }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return open(Json::value_t::object, sizeof(Json::object_t)); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::value_t::array, sizeof(Json::array_t)); }
    bool end_array() override { return close(); }

    bool key(string_t& value) override {
        if (skipping_ > 0) return true;
        Json& object = *open_.back();
        if (open_.size() == 1 && skip_depth_ == 1) last_top_key_ = value;
        if (object.get_ref<Json::object_t&>().contains(value)) {
            if (options_.reject_repeated_keys) return false;
            if (std::vector<std::string>* named = options_.repeated_keys;
                named != nullptr && std::find(named->begin(), named->end(), value) == named->end())
                named->push_back(value);
            // A repeated key keeps its first place and takes the last value.
            pending_ = &object[value];
            return true;
        }
        if (!charge(heap_bytes_of(value) + member_bytes)) return false;
        pending_ = &object[std::move(value)];
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    // What one member of an object costs beside its key's own text: the member (key and value), its share
    // of the room a growing vector leaves spare, and its index slots.
    static constexpr std::size_t member_bytes = sizeof(Json::object_t::value_type) * 3 / 2 + 8;
    static constexpr std::size_t element_bytes = sizeof(Json) * 3 / 2;
    // What the allocator adds to every block it hands out.
    static constexpr std::size_t block_bytes = 16;

    static std::size_t heap_bytes_of(const std::string& text) {
        return text.size() < sizeof(std::string) / 2 ? 0 : text.size() + 1 + block_bytes;
    }

    bool charge(std::size_t bytes) {
        if (bytes > memory_left_) return false;
        memory_left_ -= bytes;
        return true;
    }

    bool open(Json::value_t kind, std::size_t header_bytes) {
        const std::size_t depth = open_.size() + skipping_;
        if (depth >= options_.max_depth) return false;
        if (skipping_ > 0 || (depth >= skip_depth_)) {
            if (skipping_ == 0 && depth == 1) skipped_members_.push_back(last_top_key_);
            ++skipping_;
            return true;
        }
        if (!charge(header_bytes + block_bytes)) return false;
        Json* placed = place(Json(kind));
        if (placed == nullptr) return false;
        open_.push_back(placed);
        return true;
    }

    bool close() {
        if (skipping_ > 0) {
            --skipping_;
            return true;
        }
        open_.pop_back();
        return true;
    }

    bool add(Json&& value) {
        if (skipping_ > 0) return true;
        return place(std::move(value)) != nullptr;
    }

    // Puts a value where the text has it: the root, the next element of the open array, or the member whose
    // key came last. The open containers are never moved while a value is placed inside one of them.
    Json* place(Json&& value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& container = *open_.back();
        if (container.is_array()) {
            if (!charge(element_bytes)) return nullptr;
            auto& elements = container.get_ref<Json::array_t&>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        *pending_ = std::move(value);
        return pending_;
    }

    const JsonParseOptions& options_;
    std::size_t skip_depth_;
    std::size_t memory_left_ = 0;
    Json root_;
    std::vector<Json*> open_;
    Json* pending_ = nullptr;
    std::size_t skipping_ = 0;
    std::string last_top_key_;
    std::vector<std::string> skipped_members_;
};

bool starts_with_byte_order_mark(std::string_view text) {
    return text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF";
}

}  // namespace

std::optional<Json> parse_json_strict(std::string_view text) { return parse_json(text, JsonParseOptions{}); }

std::optional<Json> parse_outside_json(std::string_view text) {
    JsonParseOptions options;
    options.reject_repeated_keys = false;
    options.max_memory_factor = outside_json_memory_factor;
    return parse_json(text, options);
}

std::optional<Json> outside_json_top_level(std::string_view text, const Json& stand_in) {
    if (starts_with_byte_order_mark(text) || !is_valid_utf8(text)) return std::nullopt;
    // The top-level object is kept; every container below it is only checked for syntax, and its member's
    // name is noted to be given the stand-in.
    JsonParseOptions options;
    options.reject_repeated_keys = false;
    options.max_depth = std::numeric_limits<std::size_t>::max();
    options.max_memory_factor = outside_json_memory_factor;
    ValueBuilder builder(options, text.size(), /*skip_depth=*/1);
    if (!Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json,
                         /*strict=*/true, /*ignore_comments=*/false))
        return std::nullopt;
    Json top = builder.take();
    if (!top.is_object()) return std::nullopt;
    for (const std::string& name : builder.skipped_members()) top[name] = stand_in;
    return top;
}

std::optional<Json> parse_json(std::string_view text, const JsonParseOptions& options) {
    if (starts_with_byte_order_mark(text) || !is_valid_utf8(text)) return std::nullopt;
    ValueBuilder builder(options, text.size(), std::numeric_limits<std::size_t>::max());
    try {
        if (!Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json,
                             /*strict=*/true, /*ignore_comments=*/false))
            return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return builder.take();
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
                               std::optional<std::filesystem::path>* kept_as, std::vector<std::string>* repeated_keys) {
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
    JsonParseOptions options;
    if (repeated_keys != nullptr) {
        options.reject_repeated_keys = false;
        options.repeated_keys = repeated_keys;
    }
    std::optional<Json> value = parse_json(text, options);
    if (!value) {
        keep(text, "invalid JSON");
        return ReadOutcome::Unreadable;
    }
    try {
        const std::vector<std::string> fallen_back = decode(*value);
        std::string reason;
        if (repeated_keys != nullptr && !repeated_keys->empty()) {
            reason = "repeated key:";
            for (const std::string& key : *repeated_keys) reason += " " + key;
        }
        if (!fallen_back.empty()) {
            reason += reason.empty() ? "bad value:" : "; bad value:";
            for (const std::string& part : fallen_back) reason += " " + part;
        }
        if (!reason.empty()) keep(text, reason);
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

namespace {

// The steps of an atomic write; `reason` is given the cause of a failure as the system names it.
Status write_json_atomic_steps(const std::filesystem::path& link_or_file, const Json& value,
                               const TempPathRule& temp_path, const AtomicWriteTexts& texts, std::string& reason) {
    // The error names the step and, for the temporary file, its path; the reason is the cause alone.
    auto failure = [&](const std::string& context, const std::string& cause, const std::string& where = {}) {
        reason = cause;
        return Error{context + ": " + (where.empty() ? cause : where + ": " + cause)};
    };
    // A file kept as a link (dotfiles in a repository of their own) is written where the link leads: the
    // rename would otherwise put a plain file in the link's place and leave the linked file as it was.
    // Only a link to a regular file is followed: the rename puts a new file in the linked one's place, and
    // a link to a device (/dev/zero) or a folder must never make the program replace that.
    std::filesystem::path target = link_or_file;
    {
        std::error_code error;
        if (std::filesystem::is_symlink(link_or_file, error)) {
            const std::filesystem::path resolved = std::filesystem::weakly_canonical(link_or_file, error);
            std::error_code kind_error;
            if (!error && !resolved.empty() && std::filesystem::is_regular_file(resolved, kind_error))
                target = resolved;
        }
    }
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
    // The new file takes the mode of the one it replaces (a settings file the user made private stays so);
    // a new file gets the usual mode.
    struct stat replaced {};
    const bool replaces_file = ::stat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
    // Whatever is left at the temporary name is replaced by the rename, but a named pipe there would hold the
    // write at its open: only a regular file is opened.
    int fd = platform::process::open_regular_file(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return failure(texts.write_temporary, std::strerror(errno), temp.string());
    if (replaces_file && ::fchmod(fd, replaced.st_mode & 07777) != 0) {
        const int cause = errno;
        ::close(fd);
        return failure(texts.write_temporary, std::strerror(cause), temp.string());
    }
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::string cause = n < 0 ? std::strerror(errno) : "wrote nothing";
            ::close(fd);
            return failure(texts.write_temporary, cause, temp.string());
        }
        written += static_cast<std::size_t>(n);
    }
    // Flushed before the rename, so a crash leaves the old file or the new one, never a torn one.
    const bool synced = ::fsync(fd) == 0;
    const int sync_error = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed)
        return failure(texts.write_temporary, std::strerror(synced ? errno : sync_error), temp.string());
    if (::rename(temp.c_str(), target.c_str()) != 0) return failure(texts.rename, std::strerror(errno));
    return Status::success();
}

}  // namespace

Status write_json_atomic_with(const std::filesystem::path& link_or_file, const Json& value,
                              const TempPathRule& temp_path, const AtomicWriteTexts& texts) {
    std::string reason;
    Status written = write_json_atomic_steps(link_or_file, value, temp_path, texts, reason);
    if (written)
        note_store_write(link_or_file, std::nullopt);
    else
        note_store_write(link_or_file, reason, written.error().message);
    return written;
}

}  // namespace vantorel_core
