#pragma once
// Opening a path that the confinement has resolved, through the platform's beneath-the-root open, so
// that a link planted between the check and the open cannot redirect it.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/files/beneath.hpp"

namespace agent::confined {

using platform::files::Outcome;

using platform::files::Links;

// `resolved` comes from resolve_new_in_root or resolve_existing_in_root of the same root. A file the tool
// keeps for itself (the memory) is reached with Links::NotFollowed.
Outcome<platform::files::ReadFile> open_for_reading(const std::filesystem::path& root,
                                                    const std::filesystem::path& resolved);
Outcome<std::string> read_whole(const std::filesystem::path& root, const std::filesystem::path& resolved,
                                Links links = Links::StayBelow);
Outcome<void> write_whole(const std::filesystem::path& root, const std::filesystem::path& resolved,
                          std::string_view content, Links links = Links::StayBelow);

// The operating system's text for an error code, in the form the tools show.
std::string error_text(const std::error_code& error);

}  // namespace agent::confined
