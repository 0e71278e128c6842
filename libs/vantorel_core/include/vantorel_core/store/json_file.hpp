#pragma once
// The one strict JSON reader and the one atomic JSON writer that every store uses.
//
// Reading rules: the text must be valid UTF-8 without a byte-order mark and hold exactly one JSON value
// (surrounded only by space, tab, line feed, carriage return); a key repeated within one object is an error.
// Records are decoded with the helpers below: unknown keys are skipped, a missing required key, a value of
// the wrong type or out of range is a DecodeError. A record may also come in its positional (array) form.
//
// Writing rules: pretty JSON with a two-space indent, keys in record order, non-ASCII written unchanged,
// no line feed after the last bracket; a temporary file beside the target, flushed to disk and renamed over it.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "vantorel_core/store/indexed_ordered_map.hpp"
#include "vantorel_core/store/json_value.hpp"

namespace vantorel_core {


// How deeply arrays and objects may nest in any JSON this program reads. Deeper values are refused like
// invalid JSON: copying, printing or freeing them recurses once per level, and a hostile peer's 100,000
// levels would overflow the stack. No store, model, server or agent comes near this.
inline constexpr std::size_t json_max_nesting = 127;

// Parses `text` by the reading rules (at most json_max_nesting levels); nullopt on any error.
std::optional<Json> parse_json_strict(std::string_view text);

// The same reading with its two checks chosen: a protocol peer's message may repeat a key (the last one
// counts), and arrays and objects are limited in how deeply they nest.
// A reading may also be bounded in memory: the value it builds may take at most `memory_floor` plus
// `max_memory_factor` times the text's bytes (zero: unbounded), judged as it is built, so a text of
// many tiny values (`[[],[],…]` costs some 18 bytes per 3 read) is refused before it takes them.
struct JsonParseOptions {
    bool reject_repeated_keys = true;
    std::size_t max_depth = json_max_nesting;
    std::size_t max_memory_factor = 0;
    std::size_t memory_floor = std::size_t{4} << 20;
    // Where a reading that allows repeated keys names each key it met more than once (once per name).
    std::vector<std::string>* repeated_keys = nullptr;
};
std::optional<Json> parse_json(std::string_view text, const JsonParseOptions& options);

// The memory bound of every outside reading: a few times the text, which the readers' byte bounds are
// chosen by. Ordinary messages (strings, records of named fields) take two to six times their text; a long
// array of one-member records (`{"id":7}`) some fourteen times.
inline constexpr std::size_t outside_json_memory_factor = 16;

// The one reader of JSON from outside the program (servers, peers, streams, other programs' files):
// exactly one value in valid UTF-8, a repeated key allowed (it keeps its first place and its last value),
// at most json_max_nesting levels, within the outside memory bound. Nullopt otherwise.
std::optional<Json> parse_outside_json(std::string_view text);

// Raised by the decoding helpers when a value does not have the record's form.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string decode_string(const Json& value);
bool decode_bool(const Json& value);
// Whole numbers only (a fractional or out-of-range number is an error).
std::uint64_t decode_u64(const Json& value);
std::int64_t decode_i64(const Json& value);
std::uint32_t decode_u32(const Json& value);
std::uint8_t decode_u8(const Json& value);
std::int32_t decode_i32(const Json& value);
// Any number (whole or fractional).
double decode_f64(const Json& value);
// A float that must stay finite as a 32-bit float.
float decode_f32(const Json& value);

template <class T, class DecodeElement>
std::vector<T> decode_array(const Json& value, DecodeElement&& decode_element) {
    if (!value.is_array()) throw DecodeError("expected an array");
    std::vector<T> out;
    out.reserve(value.size());
    for (const Json& element : value) out.push_back(decode_element(element));
    return out;
}

// Gives a record's fields by name whether it came as an object (keys in any order, unknown keys skipped)
// or in its positional form (an array whose elements are the fields in record order). A positional array
// longer than the record is an error; a shorter one leaves the trailing fields absent.
class RecordReader {
public:
    RecordReader(const Json& value, std::initializer_list<std::string_view> keys_in_order);

    // The field's value, or nullptr when it is absent. A JSON null counts as present.
    const Json* find(std::string_view key) const;
    // The field's value; a DecodeError when it is absent.
    const Json& required(std::string_view key) const;

private:
    const Json& value_;
    std::vector<std::string_view> keys_;
};

// Reads a store file. A missing file gives nullopt. A file that exists but does not read (an I/O error,
// invalid UTF-8, a parse error, or a DecodeError from `decode`) also gives nullopt, and exactly the bytes that
// were judged are first kept as "<file name>.bad" (or, when that holds other bytes, the first free
// "<file name>.bad.N"; never over an earlier copy) with a warning in the log, so the
// user's data is never lost when the next save replaces it. The file at the path is never moved or
// replaced by a read: a save may already have put a newer one there.
template <class T>
std::optional<T> read_json_file(const std::filesystem::path& path, const std::function<T(const Json&)>& decode);

enum class ReadOutcome { Missing, Ok, Unreadable };
// The untyped form the template uses: parses and decodes, keeping a copy of an unreadable file.
ReadOutcome read_json_file_with(const std::filesystem::path& path, const std::function<void(const Json&)>& decode);

template <class T>
std::optional<T> read_json_file(const std::filesystem::path& path, const std::function<T(const Json&)>& decode) {
    std::optional<T> out;
    read_json_file_with(path, [&](const Json& value) { out = decode(value); });
    return out;
}

// Compact JSON: no spaces between tokens, members in insertion order, non-ASCII written as UTF-8,
// invalid UTF-8 in strings written as U+FFFD.
std::string to_compact_json(const Json& value);

// Serialises a value exactly as the stores write it (see the writing rules above).
std::string to_pretty_json(const Json& value);

// Names the temporary file a write goes through, from the target's path.
using TempPathRule = std::function<std::filesystem::path(const std::filesystem::path& target)>;

// The stores' default rule: the target with its extension replaced by "<pid>.<n>[.<tag>].tmp", where n is a
// process-wide counter taken afresh for each write (0 for the first write of the process).
std::filesystem::path counter_temp_path(const std::filesystem::path& target, std::optional<std::string_view> tag);

// Creates the target's parent folders, writes the pretty text to a temporary file, flushes it to disk and
// renames it over the target. The target is untouched unless the rename succeeds. A target that is a
// symbolic link to a regular file is written where the link leads, the link left in place; a link to
// anything else (a device, a folder, nothing) is replaced as a file would be. The new file keeps the
// mode of the file it replaces (through a link, the linked file's). Every write's outcome is noted for the
// window (store/write_outcomes.hpp).
Status write_json_atomic(const std::filesystem::path& target, const Json& value,
                         std::optional<std::string_view> tag = std::nullopt);
// The context texts an error of each step starts with; the cause follows after ": ".
struct AtomicWriteTexts {
    std::string create_folder = "create folder";
    std::string serialise = "serialise";
    std::string write_temporary = "write temporary file";
    std::string rename = "rename";
};

// The same, with the temporary file named by `temp_path` (the settings and workspace files name their own).
Status write_json_atomic_with(const std::filesystem::path& target, const Json& value, const TempPathRule& temp_path,
                              const AtomicWriteTexts& texts = {});

}  // namespace vantorel_core
