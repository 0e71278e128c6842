/*
 * Walks a JSON array of model entries and hands out, one per call, those marked for listing, with
 * their slug and priority. The position in next_ survives between calls, so a caller repeats the
 * call until it gets nullopt, and entries already passed are not revisited.
 */
#include "vantorel_core/cli/codex_models.hpp"

#include <nlohmann/json.hpp>

#include <limits>

namespace vantorel_core {
namespace {

constexpr std::int64_t kLastPriority = std::numeric_limits<std::int64_t>::max();

// An integer that fits 64 signed bits is used as it is; anything else sorts last.
std::int64_t priority_of(const vantorel_core::Json& entry) {
    const auto found = entry.find("priority");
    if (found == entry.end())
        return kLastPriority;
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        // Compared as unsigned before the cast, so 2^63 becomes kLastPriority instead of wrapping
        // to a negative number that would sort first.
        return value <= static_cast<std::uint64_t>(kLastPriority) ? static_cast<std::int64_t>(value)
                                                                  : kLastPriority;
    }
    if (found->is_number_integer())
        return found->get<std::int64_t>();
    return kLastPriority;
}

}  // namespace

std::optional<ListedModel> ListedModels::next_listed_model() {
    if (!models_->is_array())
        return std::nullopt;
    while (next_ < models_->size()) {
        // Advancing before the checks lets each continue move on; otherwise a rejected entry would
        // be tested forever.
        const auto& entry = (*models_)[next_++];
        if (!entry.is_object())
            continue;
        const auto visibility = entry.find("visibility");
        if (visibility == entry.end() || !visibility->is_string() ||
            visibility->get_ref<const std::string&>() != "list")
            continue;
        const auto slug = entry.find("slug");
        if (slug == entry.end() || !slug->is_string())
            continue;
        return ListedModel{priority_of(entry), slug->get<std::string>()};
    }
    return std::nullopt;
}

}  // namespace vantorel_core
