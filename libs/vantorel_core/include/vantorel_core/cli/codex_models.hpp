#pragma once
// Which entries of the Codex agent's models cache (the `models` array of ".codex/models_cache.json")
// the model pickers offer, and with which priority. The cache reader orders the pairs it is given.

#include "vantorel_core/store/json_value.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vantorel_core {

struct ListedModel {
    std::int64_t priority = 0;  // entries without a usable integer priority sort last (the largest value)
    std::string slug;           // the model name

    bool operator==(const ListedModel&) const = default;
};

// A walk over the elements of a models array (a value that is not an array has no elements).
// Offered are the objects whose "visibility" is exactly "list" and whose "slug" is a text; every
// other element is passed over.
class ListedModels {
  public:
    // `models` must outlive the walk.
    explicit ListedModels(const vantorel_core::Json& models) : models_(&models) {}

    // The next offered entry, none once every element has been looked at.
    std::optional<ListedModel> next_listed_model();

  private:
    const vantorel_core::Json* models_;
    std::size_t next_ = 0;
};

}  // namespace vantorel_core
