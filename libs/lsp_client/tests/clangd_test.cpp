// The client against a real language server: clangd on a small C project.

#include <gtest/gtest.h>

#include <thread>

#include "lsp_client/client.hpp"
#include "lsp_client/queries.hpp"
#include "lsp_client/result_text.hpp"
#include "testing/temp_dir.hpp"

namespace lsp_client {
namespace {

using namespace std::chrono_literals;
using testing_support::TempDir;
using testing_support::write_file;

class ClangdTest : public ::testing::Test {
protected:
    TempDir project;
    std::unique_ptr<LspClient> client;
    std::string root_text;

    void SetUp() override {
        write_file(project / "compile_flags.txt", "-std=c11\n");
        write_file(project / "math.h", "int square(int x);\n");
        write_file(project / "math.c",
                   "#include \"math.h\"\n"
                   "/* Multiplies x by itself. */\n"
                   "int square(int x) { return x * x; }\n");
        write_file(project / "main.c",
                   "#include \"math.h\"\n"
                   "int twice(int y) { return square(y) + square(y); }\n"
                   "int main(void) { return twice(2); }\n");
        LspOptions options;
        options.request_timeout = 60s;
        options.initialize_timeout = 60s;
        auto started = LspClient::start(*server_for_path(".c"), project.path(), options);
        ASSERT_TRUE(started.ok()) << started.error().message;
        client = std::move(*started);
        root_text = std::filesystem::canonical(project.path()).string();
        ASSERT_TRUE(client->did_open(project / "main.c").ok());
        ASSERT_TRUE(client->did_open(project / "math.c").ok());
    }

    std::string run(const char* operation, const char* file, std::uint32_t line, std::uint32_t character,
                    std::string_view query = "") {
        auto result = run_operation(*client, *parse_operation(operation), project / file, line, character, query);
        if (!result) return "error: " + result.error().message;
        return format_lsp_result(operation, *result, root_text);
    }
};

TEST_F(ClangdTest, QueriesGiveTheirTexts) {
    // clangd reads the opened files in the background; the answers below need both in its index, which on
    // a loaded machine takes longer than the pause after opening. Each file's own symbol shows when it is in.
    const auto indexed = [&] {
        return run("workspaceSymbol", "main.c", 1, 1, "square").find("math.c") != std::string::npos &&
               run("workspaceSymbol", "main.c", 1, 1, "twice").find("main.c") != std::string::npos;
    };
    bool ready = indexed();
    for (auto until = std::chrono::steady_clock::now() + 60s; !ready && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(100ms);
        ready = indexed();
    }
    ASSERT_TRUE(ready) << "clangd did not index the project";
    EXPECT_EQ(run("goToDefinition", "main.c", 2, 27), "math.c:3:5");
    EXPECT_EQ(run("findReferences", "math.c", 3, 5), "main.c: 2:27, 2:39\nmath.c: 3:5");
    EXPECT_NE(run("hover", "main.c", 2, 27).find("square"), std::string::npos);
    EXPECT_EQ(run("documentSymbol", "main.c", 1, 1), "twice (function) 2:1\nmain (function) 3:1");
    EXPECT_NE(run("workspaceSymbol", "main.c", 1, 1, "twice").find("twice (function) main.c:2:5"), std::string::npos);
    EXPECT_EQ(run("prepareCallHierarchy", "main.c", 2, 5), "twice (function) main.c:2:5");
    EXPECT_EQ(run("incomingCalls", "main.c", 2, 5), "main (function) main.c:3:5");
    // This clangd has no outgoing calls: the server's own error comes back.
    EXPECT_EQ(run("outgoingCalls", "main.c", 2, 5), "error: LSP error -32601: method not found");
}

// Characters outside the basic plane count once in the tool's positions and twice in UTF-16: the
// answers name the symbol under the asked character, and the positions they give count characters,
// whether the server agreed to count characters or the client converts its UTF-16 code units.
TEST(ClangdPositions, LinesWithEmojiKeepTheirCharacters) {
    TempDir project;
    write_file(project / "compile_flags.txt", "-std=c11\n");
    write_file(project / "emoji.c",
               "int add(int a, int b) { return a + b; }\n"
               "/* 😀😀 */ int w = add(5, 6);\n"
               "/* 😀 */ int mul(int a, int b) { return a * b; }\n"
               "int v = mul(1, 2); /* 😀 */ int u = mul(3, 4);\n");
    const std::string root_text = std::filesystem::canonical(project.path()).string();
    for (const bool offer_utf32 : {true, false}) {
        SCOPED_TRACE(offer_utf32 ? "utf-32 agreed" : "utf-16 converted");
        LspOptions options;
        options.request_timeout = 60s;
        options.initialize_timeout = 60s;
        options.did_open_pause = 0ms;
        options.offer_utf32_positions = offer_utf32;
        auto started = LspClient::start(*server_for_path(".c"), project.path(), options);
        ASSERT_TRUE(started.ok()) << started.error().message;
        LspClient& client = **started;
        EXPECT_EQ(client.position_encoding(), offer_utf32 ? PositionEncoding::Utf32 : PositionEncoding::Utf16);
        ASSERT_TRUE(client.did_open(project / "emoji.c").ok());
        const auto run = [&](const char* operation, std::uint32_t line, std::uint32_t character) {
            auto result = run_operation(client, *parse_operation(operation), project / "emoji.c", line, character, "");
            if (!result) return "error: " + result.error().message;
            return format_lsp_result(operation, *result, root_text);
        };
        const std::string hover = run("hover", 2, 18);
        EXPECT_NE(hover.find("add"), std::string::npos) << hover;
        EXPECT_EQ(hover.find("variable"), std::string::npos) << hover;
        EXPECT_EQ(run("goToDefinition", 2, 18), "emoji.c:1:5");
        EXPECT_EQ(run("goToDefinition", 4, 36), "emoji.c:3:13");
        EXPECT_EQ(run("findReferences", 3, 13), "emoji.c: 3:13, 4:9, 4:36");
    }
}

TEST_F(ClangdTest, ShutdownIsQuick) {
    const auto start = std::chrono::steady_clock::now();
    client.reset();
    // Bounded by the exit wait (3 s) and a kill; the margin is for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

}  // namespace
}  // namespace lsp_client
