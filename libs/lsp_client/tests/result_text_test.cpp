/*
 * Checks how server answers become the text shown to the user: JSON literals go through the
 * formatter with a fixed project root, and the whole output is compared. Separate tables cover
 * shortening paths against the root and naming symbol kinds. No server or file is involved, so the
 * paths need not exist.
 */
#include "lsp_client/result_text.hpp"

#include <gtest/gtest.h>

namespace lsp_client {
namespace {

// URIs under this folder are expected as relative paths, those outside it as absolute ones.
const std::string root = "/work/proj";

std::string fmt_result(const char* operation, const char* json) {
    return format_lsp_result(operation, Json::parse(json), root);
}

// The operation name picks the layout, and the JSON may have the wrong shape for it. Null, an
// empty array or an unexpected type mostly gives the "No results found" text with the operation's
// name in it, while an unknown operation gets its JSON back unchanged.
TEST(LspResultText, Table) {
    struct Case {
        const char* operation;
        const char* json;
        std::string expected;
    };
    const Case cases[] = {
        {"goToDefinition", "null", "No results found for goToDefinition"},
        {"hover", "[]", "No results found for hover"},
        {"findReferences", "\"x\"", "No results found for findReferences"},
        {"goToDefinition",
         R"j([{"uri":"file:///work/proj/src/a.c","range":{"start":{"line":9,"character":4}}},
             {"uri":"file:///other/b.c","range":{"start":{"line":0,"character":0}}}])j",
         "src/a.c:10:5\n/other/b.c:1:1"},
        {"goToDefinition", R"j({"uri":"file:///work/proj/a.c","range":{"start":{"line":1,"character":1}}})j", ""},
        {"goToDefinition", R"j([{"x":1}])j", ""},
        {"goToDefinition", R"j([{"targetUri":"file:///work/proj/t.c","targetSelectionRange":{"start":{"line":2,"character":3}},"targetRange":{"start":{"line":0,"character":0}}}])j",
         "t.c:3:4"},
        {"goToDefinition", R"j([{"uri":"file:///work/proj","range":{"start":{"line":0,"character":0}}}])j", "1:1"},
        {"goToDefinition", R"j([{"uri":"file:///work/proj/a%20b.c","range":{"start":{"line":0,"character":0}}}])j", "a b.c:1:1"},
        {"findReferences",
         R"j([{"uri":"file:///work/proj/b.c","range":{"start":{"line":1,"character":1}}},
             {"uri":"file:///work/proj/B.c","range":{"start":{"line":2,"character":2}}},
             {"uri":"file:///work/proj/b.c","range":{"start":{"line":0,"character":5}}},
             {"range":{"start":{"line":4,"character":0}}}])j",
         ": 5:1\nB.c: 3:3\nb.c: 2:2, 1:6"},
        {"hover", R"j({"contents":{"kind":"markdown","value":"x"}})j", "x"},
        {"hover", R"j({"contents":["a",{"language":"c","value":"b"}]})j", "a\nb"},
        {"hover", R"j({"contents":"   "})j", "No results found for hover"},
        {"hover", R"j([{"contents":"first"},{"contents":"second"}])j", "first"},
        {"documentSymbol",
         R"j([{"name":"Shape","kind":5,"selectionRange":{"start":{"line":0,"character":6}},
              "children":[{"name":"area","kind":6,"detail":"fn()","selectionRange":{"start":{"line":1,"character":2}}}]},
             {"name":"e","kind":22,"detail":"","selectionRange":{"start":{"line":3,"character":0}}}, 5])j",
         "Shape (class) 1:7\n  area (method) fn() 2:3\ne (enum-member)  4:1\n? (symbol)"},
        {"documentSymbol", R"j({"name":"x"})j", "No results found for documentSymbol"},
        {"workspaceSymbol", R"j([{"name":"f","kind":12,"location":{"uri":"file:///work/proj/f.c"}},{"kind":27},7])j",
         "f (function) f.c\n? (symbol)\n? (symbol)"},
        {"workspaceSymbol", R"j({"a":1})j", "No results found for workspaceSymbol"},
        {"incomingCalls", R"j([{"from":{"name":"caller","kind":12,"uri":"file:///work/proj/m.c","selectionRange":{"start":{"line":4,"character":4}}}}])j",
         "caller (function) m.c:5:5"},
        {"outgoingCalls", R"j([{"to":{"name":"callee","kind":26}}])j", "callee (type-param)"},
        {"incomingCalls", R"j({"from":{}})j", "No results found for incomingCalls"},
        {"somethingElse", R"j({"b":1,"a":[2]})j", R"j({"b":1,"a":[2]})j"},
    };
    for (const Case& c : cases) EXPECT_EQ(fmt_result(c.operation, c.json), c.expected) << c.operation << " " << c.json;
}

// The root is taken off only where a path component ends; a sibling folder whose name starts with the
// root's reads as the absolute path it is.
TEST(LspResultText, DisplayPathStripsTheRootOnlyAtASeparator) {
    struct Case {
        const char* uri;
        const char* root;
        const char* shown;
    };
    const Case cases[] = {
        {"file:///work/proj/src/a.c", "/work/proj", "src/a.c"},
        {"file:///work/proj-lib/lib.h", "/work/proj", "/work/proj-lib/lib.h"},
        {"file:///work/projects/x.c", "/work/proj", "/work/projects/x.c"},
        {"file:///work/proj", "/work/proj", ""},
        {"file:///work/proj//a.c", "/work/proj", "a.c"},
        {"file:///work/proj/a.c", "/work/proj/", "a.c"},
        {"file:///work/proj-lib/lib.h", "/work/proj/", "/work/proj-lib/lib.h"},
        {"/work/proj/b.c", "/work/proj", "b.c"},
        {"/elsewhere/b.c", "", "/elsewhere/b.c"},
    };
    for (const Case& c : cases) EXPECT_EQ(display_path(c.uri, c.root), c.shown) << c.uri << " under " << c.root;
}

// Kinds 1 to 26 have names. The values just outside that range, 0 and 27, and a missing kind share
// the fallback "symbol", so a kind the table does not know still prints.
TEST(LspResultText, SymbolKinds) {
    EXPECT_EQ(symbol_kind_name(std::nullopt), "symbol");
    EXPECT_EQ(symbol_kind_name(0), "symbol");
    EXPECT_EQ(symbol_kind_name(1), "file");
    EXPECT_EQ(symbol_kind_name(26), "type-param");
    EXPECT_EQ(symbol_kind_name(27), "symbol");
}

}  // namespace
}  // namespace lsp_client
