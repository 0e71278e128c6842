#pragma once
// The image files among the composer's attachments, as the send step hands them to a command-line agent.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel::sidebar {

// One step of the walk over `attachments` from `position` (which moves past what it read): the next image
// path, made absolute against `base` (a path starting with "/" as it is; any other joined onto the base
// with "/", unless the base is empty or already ends in "/"); none once the list is exhausted. Nothing is
// opened or deduplicated.
std::optional<std::string> image_attachment_paths_next(const std::vector<std::string>& attachments,
                                                       std::size_t& position, std::string_view base);

}  // namespace vantorel::sidebar
