/*
 * Keeps the project in a subfolder of the temporary one, so a test can plant files beside it,
 * outside the project, that are still inside the temporary folder.
 */
#pragma once
// A temporary project for the tool tests, and a short way to call a tool.

#include <filesystem>
#include <string>

#include "agent/tools/tool_executor.hpp"
#include "testing/temp_dir.hpp"

namespace agent::test {

class ToolProject {
public:
    // Members are built in declaration order, so temp_ must stay before root_, whose path comes
    // from it, and root_ before tools_.
    ToolProject() : root_(temp_.path() / "proj"), tools_(root_) { std::filesystem::create_directories(root_); }

    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& outside() const { return temp_.path(); }
    std::filesystem::path path(const std::string& relative) const { return root_ / relative; }

    void write(const std::string& relative, const std::string& content) const {
        // The parent folders are made first, so a test can write a nested path such as "a/b.txt"
        // in one call.
        std::filesystem::create_directories(path(relative).parent_path());
        testing_support::write_file(path(relative), content);
    }
    std::string read(const std::string& relative) const { return testing_support::read_file(path(relative)); }

    ToolOutput call(std::string_view name, const Json& arguments) { return execute_tool(tools_, name, arguments); }
    BuiltinTools& tools() { return tools_; }

private:
    testing_support::TempDir temp_;
    std::filesystem::path root_;
    BuiltinTools tools_;
};

}  // namespace agent::test
