#pragma once
// The plain text the lsp tool returns, made from a query's raw result. Pure; never fails.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantorel_core/store/json_file.hpp"

namespace lsp_client {

using Json = vantorel_core::Json;

std::string format_lsp_result(std::string_view operation, const Json& result, std::string_view root);
std::string hover_text(const Json& value);
std::string location_text(const Json& item, std::string_view root, bool with_path);
// The URI's path (percent-escapes decoded) relative to the root when it lies under it: the root followed
// by a separator, or the root itself (which gives the empty text). Any other path is shown whole.
std::string display_path(std::string_view uri, std::string_view root);
std::string symbol_kind_name(std::optional<std::uint64_t> kind);
std::vector<std::string> format_document_symbols(const Json& symbol, std::string_view root, unsigned depth);
std::string format_locations(const Json& result, std::string_view root);

}  // namespace lsp_client
