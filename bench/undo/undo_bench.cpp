// Undo memory and time in the editor's and the composer's edit buffer. Target: after a 2 MB paste, each
// typed character costs the undo history a few bytes, not a copy of the text (the counter "bytes_per_edit"
// is the history's bytes beyond the newest text's copy, divided by the keys typed); a key stays well
// under a millisecond.
#include <benchmark/benchmark.h>

#include <string>

#include "vantorel_core/state/edit_buffer.hpp"

namespace {

using vantorel_core::EditBuffer;

constexpr std::size_t kPasteBytes = 2 * 1024 * 1024;
constexpr int kTypedKeys = 350;

std::string make_source(std::size_t bytes) {
    std::string text;
    for (int i = 0; text.size() < bytes; ++i)
        text += "    const auto value_" + std::to_string(i) + " = compute(input, " + std::to_string(i % 97) + ");\n";
    text.resize(bytes);
    return text;
}

void BM_TypingAfterA2MbPaste(benchmark::State& state) {
    const std::string pasted = make_source(kPasteBytes);
    std::size_t history_bytes = 0;
    std::size_t text_bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EditBuffer buffer = EditBuffer::with_text("");
        buffer.insert(pasted);
        buffer.set_cursor(kPasteBytes / 2, vantorel_core::SelectionMode::Collapse);
        state.ResumeTiming();
        for (int key = 0; key < kTypedKeys; ++key)
            buffer.insert(key % 40 == 39 ? "\n" : "x");
        state.PauseTiming();
        history_bytes = buffer.undo_stack.stored_bytes() + buffer.redo_stack.stored_bytes();
        text_bytes = buffer.text.size();
        state.ResumeTiming();
    }
    state.counters["undo_steps"] = kTypedKeys + 1;
    state.counters["history_bytes"] = static_cast<double>(history_bytes);
    // The newest snapshot is the one whole copy the history keeps; the rest is what the edits cost.
    state.counters["bytes_per_edit"] =
        static_cast<double>(history_bytes > text_bytes ? history_bytes - text_bytes : 0) / kTypedKeys;
}
BENCHMARK(BM_TypingAfterA2MbPaste)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UndoAndRedoAllAfterA2MbPaste(benchmark::State& state) {
    const std::string pasted = make_source(kPasteBytes);
    for (auto _ : state) {
        state.PauseTiming();
        EditBuffer buffer = EditBuffer::with_text("");
        buffer.insert(pasted);
        for (int key = 0; key < kTypedKeys; ++key)
            buffer.insert("x");
        state.ResumeTiming();
        while (!buffer.undo_stack.empty())
            buffer.undo();
        while (!buffer.redo_stack.empty())
            buffer.redo();
        benchmark::DoNotOptimize(buffer.text.data());
    }
}
BENCHMARK(BM_UndoAndRedoAllAfterA2MbPaste)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
