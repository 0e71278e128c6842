/*
 * Pins the list of built-in tools as it is handed out: names and their order, the key order of
 * each parameter schema, and the exact JSON text of selected entries. A last test puts the
 * built-in tools and a second source into one ToolBox and checks the joined list and which source
 * answers a call. Reordering tools or schema keys, or rewording a pinned description, therefore
 * fails here.
 */
#include "agent/tools/tool_catalog.hpp"

#include <gtest/gtest.h>

#include <set>

#include "agent/tools/tool_executor.hpp"
#include "agent/tools/tools.hpp"

namespace agent {
namespace {

// Returns the keys in iteration order. The expected "type", "properties", "required" is not
// alphabetical, so Json has to keep insertion order for these checks to hold.
std::vector<std::string> keys(const Json& object) {
    std::vector<std::string> out;
    for (auto it = object.begin(); it != object.end(); ++it) out.push_back(it.key());
    return out;
}

TEST(ToolCatalog, ThirteenToolsInFixedOrder) {
    const auto specs = builtin_tool_specs();
    std::vector<std::string> names;
    for (const auto& tool_spec : specs) names.push_back(tool_spec.name);
    EXPECT_EQ(names, (std::vector<std::string>{"read_file", "write_file", "edit_file", "list_dir", "bash", "grep", "glob",
                                               "web_search", "web_fetch", "remember", "recall", "lsp", "astgrep"}));
    // 13 distinct names, so none is listed twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 13u);
    for (const auto& tool_spec : specs) {
        EXPECT_FALSE(tool_spec.description.empty()) << tool_spec.name;
        EXPECT_TRUE(is_builtin_tool_name(tool_spec.name));
    }
}

TEST(ToolCatalog, SchemaKeysKeepTheirOrder) {
    for (const auto& tool_spec : builtin_tool_specs()) {
        const auto top = keys(tool_spec.parameters);
        // The one tool without required arguments leaves the key out instead of giving an empty
        // list.
        if (tool_spec.name == "list_dir")
            EXPECT_EQ(top, (std::vector<std::string>{"type", "properties"}));
        else
            EXPECT_EQ(top, (std::vector<std::string>{"type", "properties", "required"})) << tool_spec.name;
        // Visits top-level properties only; the schemas nested under an array's "items" are not
        // checked here.
        for (const auto& [name, property] : tool_spec.parameters["properties"].items()) {
            const auto inner = keys(property);
            // "enum" stands between type and description, while an array's "items" comes last.
            if (property.contains("enum"))
                EXPECT_EQ(inner, (std::vector<std::string>{"type", "enum", "description"}));
            else if (property["type"] == "array")
                EXPECT_EQ(inner, (std::vector<std::string>{"type", "description", "items"}));
            else
                EXPECT_EQ(inner, (std::vector<std::string>{"type", "description"})) << tool_spec.name << "." << name;
        }
    }
}

TEST(ToolCatalog, SerialisedEntriesMatchTheirWireForm) {
    const auto specs = builtin_tool_specs();
    // The indexes rely on the fixed order tested above: 6 is glob, 2 edit_file, 5 grep, 7
    // web_search, 11 lsp, 0 read_file and 12 astgrep.
    EXPECT_EQ(specs[6].parameters.dump(),
              R"J({"type":"object","properties":{"pattern":{"type":"string","description":"글롭 패턴"},)J"
              R"J("max_results":{"type":"integer","description":"최대(기본 200)"}},"required":["pattern"]})J");
    EXPECT_EQ(specs[2].parameters["properties"]["edits"]["items"].dump(),
              R"J({"type":"object","properties":{"old_string":{"type":"string","description":"기존"},)J"
              R"J("new_string":{"type":"string","description":"신규"},"replace_all":{"type":"boolean"}},)J"
              R"J("required":["old_string","new_string"]})J");
    EXPECT_EQ(specs[5].parameters["properties"]["output_mode"].dump(),
              R"J({"type":"string","enum":["content","files_with_matches","count"],"description":"결과 형태(기본 content)"})J");
    EXPECT_EQ(specs[7].parameters["properties"]["engine"]["enum"].dump(), R"J(["auto","duckduckgo","bing"])J");
    EXPECT_EQ(specs[11].parameters["required"].dump(), R"J(["operation","filePath"])J");
    // The description holds a backslash and a "t" as two characters, not a tab.
    EXPECT_NE(specs[0].description.find("(`번호\\t내용`)"), std::string::npos);
    // The trailing space is part of the pinned text, so trimming the description fails here.
    EXPECT_EQ(specs[12].parameters["properties"]["pattern"]["description"].get<std::string>().back(), ' ');
}

class OtherTools : public ToolSource {
public:
    std::vector<ToolSpec> list_tools() override { return {ToolSpec{"kanban_list", "", Json::object()}}; }
    // Echoes the name it was called with, so a result shows whether the call came to this source.
    ToolOutput call_tool(std::string_view name, const Json&) override { return ToolOutput::success(std::string(name)); }
};

TEST(ToolCatalog, ToolBoxListsBuiltinsFirstAndRoutesOnlyCatalogNames) {
    // The root need not exist: the read_file call below fails on its missing path argument first.
    BuiltinTools builtin("/nonexistent-root");
    OtherTools other;
    ToolBox box(builtin, other);
    const auto listed = box.list_tools();
    // The 13 built-in tools plus the one from the other source, which comes last.
    ASSERT_EQ(listed.size(), 14u);
    EXPECT_EQ(listed.back().name, "kanban_list");
    EXPECT_EQ(box.call_tool("kanban_list", Json::object()), ToolOutput::success("kanban_list"));
    // The other source would have echoed "read_file" as a success, so this error shows that the
    // built-in tool was called.
    EXPECT_EQ(box.call_tool("read_file", Json::object()), ToolOutput::failure("path 누락"));
}

}  // namespace
}  // namespace agent
