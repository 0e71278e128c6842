#pragma once
// File paths as "file://" URIs and back. Paths are made canonical where they exist and every byte
// outside the unreserved set and "/" is percent-encoded, so any path is one well-formed URI.

#include <filesystem>
#include <string>
#include <string_view>

namespace lsp_client {

std::string path_to_uri(const std::filesystem::path& path);
// The root as a URI: canonical when it exists, as given otherwise.
std::string root_to_uri(const std::filesystem::path& root);
// A "file://" URI's path with its percent-escapes decoded; other text unchanged.
std::string uri_to_path_text(std::string_view uri);

}  // namespace lsp_client
