// render_page on the dashboard's six-card page at 1040 px (target: median under 25 ms on one core, the fonts
// loaded on every call), on a page of 5,000 words (target: under 200 ms), and on pages of 1,000 pictures of
// 4096 × 4096 (WebP) or 4000 × 4000 (inline svg), of which the page's budget of 64 megapixels holds four
// (target: each well inside the page's 15 s deadline, under 5 s, with a peak resident size within a few times
// the budget's 256 MB: the pictures past the budget are never decoded or drawn).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <webp/encode.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "quilldash/render.hpp"
#include "base/base64.hpp"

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

std::string large_webp_page() {
    constexpr int side = 4096;
    std::vector<std::uint8_t> pixels(std::size_t{side} * side * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 40;
        pixels[i + 1] = 120;
        pixels[i + 2] = 200;
        pixels[i + 3] = 255;
    }
    std::uint8_t* encoded = nullptr;
    const std::size_t size = WebPEncodeLosslessRGBA(pixels.data(), side, side, side * 4, &encoded);
    const std::string img = "<img src='data:image/webp;base64," +
                            vantorel_core::encode_base64(std::string(reinterpret_cast<const char*>(encoded), size)) +
                            "'>";
    WebPFree(encoded);
    std::string html = "<body>";
    for (int i = 0; i < 1000; ++i) html += img;
    return html + "</body>";
}

std::string large_svg_page() {
    std::string html = "<body>";
    for (int i = 0; i < 1000; ++i)
        html += "<svg width=4000 height=4000><rect width=4000 height=4000 fill='#2878c8'/></svg>";
    return html + "</body>";
}

void report_peak_resident_size(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ThousandLargeWebpPictures(benchmark::State& state) {
    const std::string html = large_webp_page();
    for (auto _ : state) benchmark::DoNotOptimize(quilldash::render_page(html, 1040, false));
    report_peak_resident_size(state);
}
BENCHMARK(BM_ThousandLargeWebpPictures)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ThousandLargeInlineSvgs(benchmark::State& state) {
    const std::string html = large_svg_page();
    for (auto _ : state) benchmark::DoNotOptimize(quilldash::render_page(html, 1040, false));
    report_peak_resident_size(state);
}
BENCHMARK(BM_ThousandLargeInlineSvgs)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
