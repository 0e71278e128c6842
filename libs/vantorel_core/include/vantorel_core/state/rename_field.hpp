#pragma once
// The project tree's inline name field: the name of a new file inside a folder, or a new name for an entry,
// edited as every other text field is, and the characters a file name may not hold.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "vantorel_core/state/edit_buffer.hpp"
#include "vantorel_core/state/query_caret.hpp"

namespace vantorel_core {

struct RenameField {
    RenameField() = default;
    RenameField(std::string path, bool is_rename, std::string name)
        : path(std::move(path)), is_rename(is_rename), name(std::move(name)) {}

    std::string path;        // relative to the project root: the entry to rename, or the new file's folder
    bool is_rename = false;  // true: rename the entry at `path`; false: create a file inside that folder
    std::string name;        // typed so far
    std::optional<ByteRange> marked_range;  // the input method's composition inside `name`
    QueryCaret caret;
    bool operator==(const RenameField&) const = default;
};

// How many characters of `text` a file name may not hold: control characters (below 32 or from 127 to
// 159), " * / : < > ? \ |, and every byte that is no part of valid UTF-8.
std::size_t count_refused_in_file_name(std::string_view text);
// Whether `text` may go into a file name: it holds none of the characters above.
inline bool is_allowed_in_file_name(std::string_view text) { return count_refused_in_file_name(text) == 0; }

}  // namespace vantorel_core
