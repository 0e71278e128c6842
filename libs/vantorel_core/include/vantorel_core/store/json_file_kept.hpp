#pragma once
// Reading a store file part by part: a decoder that keeps what it can use and names what it could not.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vantorel_core/store/json_file.hpp"

namespace vantorel_core {

// As `read_json_file_with`, for a decoder that reads part by part: it names the parts whose values it could
// not use (and left at their defaults). When it names any, the file is kept aside as an unreadable one is,
// and the outcome is still Ok. A kept copy never replaces an earlier one: it goes to "<file name>.bad" when
// there is none, else to the first free "<file name>.bad.N", and not at all when a copy with the same bytes
// is kept already. `kept_as`, when given, receives where the copy is (none when nothing could be kept).
// With `repeated_keys` given, a key that occurs more than once in an object is no reason to refuse the
// file: it keeps its first place and takes its last value, its name goes to `repeated_keys`, and the file
// is kept aside as for a value that could not be used.
ReadOutcome read_json_file_kept(const std::filesystem::path& path,
                                const std::function<std::vector<std::string>(const Json&)>& decode,
                                std::optional<std::filesystem::path>* kept_as = nullptr,
                                std::vector<std::string>* repeated_keys = nullptr);

}  // namespace vantorel_core
