#pragma once
// Where a one-line query's caret and selection stand over its text, for the views that draw the query.

#include <string_view>

#include "vantorel_core/state/app_state.hpp"

namespace vantorel_core {

// The caret's selection over `text` as it is now: at the text's end when the text was set from outside
// since the caret last edited it, else inside the text on character boundaries, start before end.
ByteRange query_selection(std::string_view text, const QueryCaret& caret);

}  // namespace vantorel_core
