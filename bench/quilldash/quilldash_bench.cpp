// render_page on the dashboard's six-card page at 1040 px (target: median under 25 ms on one core, the fonts
// loaded on every call) and on a page of 5,000 words (target: under 200 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "quilldash/render.hpp"

namespace {

std::string cards_page() {
    std::ifstream in(std::filesystem::path(vantorel_test_paths::source_dir) / "libs/quilldash/tests/fixtures/dashboard_cards.html");
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string words_page() {
    const char* words[] = {"render", "page", "layout", "flex", "word", "glyph", "dashboard", "card", "text", "box"};
    std::string html = "<body>";
    for (int paragraph = 0; paragraph < 50; ++paragraph) {
        html += "<p>";
        for (int i = 0; i < 100; ++i) {
            html += words[(paragraph * 7 + i) % 10];
            html += i % 17 == 0 ? " <b>bold</b> " : " ";
        }
        html += "</p>";
    }
    return html + "</body>";
}

void BM_DashboardCards(benchmark::State& state) {
    const std::string html = cards_page();
    for (auto _ : state) benchmark::DoNotOptimize(quilldash::render_page(html, 1040, false));
}
BENCHMARK(BM_DashboardCards)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FiveThousandWords(benchmark::State& state) {
    const std::string html = words_page();
    for (auto _ : state) benchmark::DoNotOptimize(quilldash::render_page(html, 1040, false));
}
BENCHMARK(BM_FiveThousandWords)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
