/*
 * Chooses the language server for a file from its extension, using a table of launch settings. The
 * table is built anew on each call, and the lookup hands back a copy of the first matching row.
 */
#include "lsp_client/server_table.hpp"

#include <algorithm>

#include "vantorel_core/text/text.hpp"

namespace lsp_client {

std::vector<ServerConfig> server_table() {
    return {
        {"rust-analyzer", "rust-analyzer", {}, {".rs"}},
        {"typescript-language-server", "typescript-language-server", {"--stdio"},
         {".ts", ".tsx", ".js", ".jsx", ".mts", ".cts"}},
        {"pyright", "pyright-langserver", {"--stdio"}, {".py", ".pyi"}},
        {"gopls", "gopls", {}, {".go"}},
        {"svelte", "svelteserver", {"--stdio"}, {".svelte"}},
        {"vue-language-server", "vue-language-server", {"--stdio"}, {".vue"}},
        {"clangd", "clangd", {}, {".c", ".h", ".cpp", ".cc", ".cxx", ".hpp"}},
    };
}

std::optional<ServerConfig> server_for_path(std::string_view extension) {
    // The rows hold lower-case extensions with their dot, so ".PY" becomes ".py" and finds
    // pyright, while "py" finds nothing.
    const std::string lowered = vantorel_core::to_lower(extension);
    for (ServerConfig& row : server_table())
        if (std::find(row.extensions.begin(), row.extensions.end(), lowered) != row.extensions.end()) return row;
    return std::nullopt;
}

}  // namespace lsp_client
