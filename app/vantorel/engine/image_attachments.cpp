/*
 * Picks the image files out of a mixed attachment list, one per call; the caller's position is the
 * only state kept between calls.
 */
#include "engine/image_attachments.hpp"

#include "agent/turn/prompt_text.hpp"

namespace vantorel::sidebar {

std::optional<std::string> image_attachment_paths_next(const std::vector<std::string>& attachments,
                                                       std::size_t& position, std::string_view base) {
    while (position < attachments.size()) {
        // Advancing before the checks keeps a skipped or returned entry from being read again on
        // the next call.
        const std::string& path = attachments[position++];
        if (!agent::is_image_attachment(path))
            continue;
        if (!path.empty() && path.front() == '/')
            return path;
        std::string joined(base);
        // Base "/w" and "a.png" give "/w/a.png"; with an empty base the path stays relative.
        if (!joined.empty() && joined.back() != '/')
            joined += '/';
        joined += path;
        return joined;
    }
    return std::nullopt;
}

}  // namespace vantorel::sidebar
