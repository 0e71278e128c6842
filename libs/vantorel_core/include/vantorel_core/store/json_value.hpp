#pragma once
// The program's JSON value, for headers that take or give one; code that parses or writes JSON includes
// store/json_file.hpp.

#include "vantorel_core/store/indexed_ordered_map.hpp"

namespace vantorel_core {

// Objects keep their members in the order they were read or added (the stores write them back in that
// order), and a key is found or added in constant time however many members an object holds.
using Json = nlohmann::basic_json<IndexedOrderedMap>;

}  // namespace vantorel_core
