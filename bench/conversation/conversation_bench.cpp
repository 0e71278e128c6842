// The conversation view's text work per frame and per new message. Targets, on one core:
//   parse_segments over a 1 MiB reply of mixed blocks and markers: at least 50 MB/s;
//   a 32 KB turn with 300 tool calls and their output spans: under 1 ms per parse;
//   inline styles and bare links over 1 MiB of markdown-dense prose: at least 50 MB/s. Most of its time on a
//   busy virtual machine goes to page faults of the freshly mapped run and link lists; run it with
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=268435456 to see the
//   styling alone;
//   key, highlight list and search over a 12288-byte window: under 0.25 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "conversation/inline_markdown.hpp"
#include "conversation/message_parser.hpp"
#include "conversation/selectable_text.hpp"

namespace {

using namespace vantorel::conversation;

struct Rng {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::size_t next(std::size_t n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::size_t>(state % n);
    }
};

// A long reply: prose with inline markup, fences, pipe tables, lists, quotes, tool lines and marker spans.
std::string make_reply(std::size_t bytes) {
    const char* blocks[] = {
        "The build fails because the **linker** cannot find `libfoo`; see [the notes](https://example.com/notes) "
        "and docs.example.io for details.\nA second line of prose that explains what happens next.\n\n",
        "```cpp\nint main() {\n    return run(argc, argv);\n}\n```\n",
        "| file | lines | status |\n|:-----|------:|:------:|\n| a.cpp | 120 | ok |\n| b.hpp | 42 | changed |\n\n",
        "- first item with **bold**\n  - nested item\n    - deeper [link](https://x.io)\n1. numbered\n2) again\n\n",
        "> quoted text from the issue\n>> with a nested line\n\n",
        "🔧 read_file\n⟦tool_out⟧\nline one of the file\nline two of the file\n⟦/tool_out⟧\n",
        "⟦think⟧Consider the options before answering.⟦/think⟧\n",
        "🔧 bash\n⟦tool_err⟧exit code: 1\nerror: missing symbol⟦/tool_err⟧\n⚠️ the command failed\n↳ retried\n",
    };
    Rng rng;
    std::string text;
    text.reserve(bytes + 512);
    while (text.size() < bytes) text += blocks[rng.next(std::size(blocks))];
    return text;
}

std::string make_turn() {
    std::string text = "I will look at the project.\n";
    for (int i = 0; i < 300; ++i) {
        text += "🔧 read_file\n";
        text += "⟦tool_out⟧contents " + std::to_string(i) + " of a small file, with a second line\nand a third⟦/tool_out⟧\n";
    }
    return text;
}

std::string make_prose(std::size_t bytes) {
    const char* words[] = {"the", "**bold**", "`code`", "[label](https://example.com/a)", "example.org,",
                           "plain", "text", "with", "some", "words", "#", "and", "https://x.io/p).", "me@mail.com"};
    Rng rng;
    std::string text;
    text.reserve(bytes + 64);
    std::size_t line = 0;
    while (text.size() < bytes) {
        if (line == 0 && rng.next(8) == 0) text += "## Heading ";
        text += words[rng.next(std::size(words))];
        text += ' ';
        if (++line == 14) {
            text += '\n';
            line = 0;
        }
    }
    return text;
}

void BM_ParseSegments_1MiB(benchmark::State& state) {
    const std::string reply = make_reply(1 << 20);
    for (auto _ : state) benchmark::DoNotOptimize(parse_segments(reply));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_ParseSegments_1MiB)->Unit(benchmark::kMillisecond);

void BM_ParseSegments_Turn300Tools(benchmark::State& state) {
    const std::string turn = make_turn();
    state.counters["bytes"] = static_cast<double>(turn.size());
    for (auto _ : state) benchmark::DoNotOptimize(parse_segments(turn));
}
BENCHMARK(BM_ParseSegments_Turn300Tools)->Unit(benchmark::kMicrosecond);

void BM_InlineStylesAndLinks_1MiB(benchmark::State& state) {
    const std::string prose = make_prose(1 << 20);
    for (auto _ : state) {
        StyledText styled = style_inline_markdown(prose);
        benchmark::DoNotOptimize(find_link_spans(styled.text));
        benchmark::DoNotOptimize(styled);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * prose.size()));
}
BENCHMARK(BM_InlineStylesAndLinks_1MiB)->Unit(benchmark::kMillisecond);

void BM_WindowKeyHighlightsSearch(benchmark::State& state) {
    const std::string text = make_prose(40000);
    StyledText styled = style_inline_markdown(text);
    styled.links = find_link_spans(styled.text);
    const TextWindow window = choose_text_window(styled.text, false, false);
    const std::string_view shown = std::string_view(styled.text).substr(window.start, window.length());
    const TimelineSearch search{true, false, "Text"};
    for (auto _ : state) {
        const WindowStyles clipped = clip_to_window(window, styled.highlights, styled.links);
        const auto selection = text_selection_range(std::nullopt, 0, 1, 0, shown.size());
        benchmark::DoNotOptimize(selectable_text_key(shown, clipped, "dark", 14.0f, selection, search));
        benchmark::DoNotOptimize(highlight_list(clipped, selection, search_matches(shown, search)));
    }
}
BENCHMARK(BM_WindowKeyHighlightsSearch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
