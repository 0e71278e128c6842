/*
 * Turns a comma-separated list of names into a short label in one pass, counting repeats in a
 * vector that keeps their order and a map that finds them again.
 */
#include "conversation/tool_label.hpp"

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vantorel_core/text/text.hpp"

namespace vantorel::conversation {

std::string tool_card_label(std::string_view name) {
    if (name.find("·") != std::string_view::npos) return std::string(name);

    std::vector<std::pair<std::string_view, std::size_t>> counts;  // in order of first appearance
    // Maps a name to its position in `counts`. For "a, b, a" the third piece finds position 0 and
    // raises that count to 2, which gives "a ×2, b". The keys are views into `name`, which
    // outlives both containers.
    std::unordered_map<std::string_view, std::size_t> index_of;
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = name.find(',', at);
        const std::string_view piece =
            vantorel_core::trim(name.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        if (!piece.empty()) {
            auto [it, inserted] = index_of.try_emplace(piece, counts.size());
            if (inserted)
                counts.emplace_back(piece, 1);
            else
                ++counts[it->second].second;
        }
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }

    std::string label;
    for (const auto& [text, count] : counts) {
        if (!label.empty()) label.append(", ");
        label.append(text);
        if (count > 1) {
            label.append(" ×");
            label.append(std::to_string(count));
        }
    }
    return label;
}

}  // namespace vantorel::conversation
