#pragma once
// The `--mcp-serve` run mode: the workspace tools served as an MCP server on standard input and output.

#include <istream>
#include <ostream>

namespace vantorel {

// Serves lines from `in` until its end, a read error or a line that is not valid UTF-8; returns the exit
// status (always 0).
int serve_mcp(std::istream& in, std::ostream& out);
// serve_mcp on the process's standard streams.
int run_mcp_serve();

}  // namespace vantorel
