#pragma once
// The `--mcp-serve` run mode: the workspace tools served as an MCP server on standard input and output.

#include <memory>
#include <ostream>

#include "platform/process/pipe.hpp"

namespace vantorel {

// Serves lines from `in` until its end or a read error; returns the exit status (always 0).
int serve_mcp(std::unique_ptr<platform::process::ByteReader> in, std::ostream& out);
// serve_mcp on the process's standard streams.
int run_mcp_serve();

}  // namespace vantorel
