#pragma once
// The one interface every tool call is routed through: the built-in tools, the workspace tools and the
// project's MCP servers are all tool sources, and the MCP server mode serves one to outside agents.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vantorel_core/store/json_file.hpp"

namespace vantorel_core {

// A tool as the model is offered it; `parameters` is a JSON-Schema object.
struct ToolSpec {
    std::string name;
    std::string description;
    Json parameters;
    bool operator==(const ToolSpec&) const = default;
};

// How a call ended, for the row the window draws of it; the model reads the text alone.
enum class ToolEnd : std::uint8_t {
    Ran,            // the tool ran; `is_error` tells how it went
    RefusedByMode,  // the permission mode refused it without asking
    RefusedByUser,  // the user refused it
    TimedOut,       // the tool ran past its time and was ended
    NotRun,         // the turn was stopped before it started
    Stopped,        // the turn was stopped while it ran, and it was ended
};

// The result of one tool call of any source. Failures are reported here, never raised. Two results are
// the same when the model would read the same.
struct ToolOutput {
    std::string text;
    bool is_error = false;
    ToolEnd end = ToolEnd::Ran;
    bool operator==(const ToolOutput& other) const { return text == other.text && is_error == other.is_error; }

    static ToolOutput success(std::string text) { return {std::move(text), false}; }
    static ToolOutput failure(std::string text) { return {std::move(text), true}; }
};

class ToolSource {
public:
    virtual ~ToolSource() = default;
    virtual std::vector<ToolSpec> list_tools() = 0;
    virtual ToolOutput call_tool(std::string_view name, const Json& arguments) = 0;
};

}  // namespace vantorel_core
