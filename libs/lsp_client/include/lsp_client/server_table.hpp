#pragma once
// The built-in table of language servers, chosen by file extension.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lsp_client {

struct ServerConfig {
    std::string name;
    std::string command;
    std::vector<std::string> args;
    std::vector<std::string> extensions;  // with the leading dot, lower case
};

// The seven rows in lookup order (rust-analyzer, typescript-language-server, pyright, gopls, svelte,
// vue-language-server, clangd).
std::vector<ServerConfig> server_table();
// The first row serving the extension (".rs"; compared after lower-casing); none for "." or no match.
std::optional<ServerConfig> server_for_path(std::string_view extension);

}  // namespace lsp_client
