/*
 * Times each finished frame and logs the slow ones with a likely cause. The timing step records
 * the duration in the view first, then applies the stutter and log thresholds; only a frame that
 * passes the log's rate limit and level check pays for measuring the messages and building the
 * line.
 */
#include "frame/slow_frame.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "conversation/selectable_text.hpp"
#include "handlers/set_nav_mode.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/log/log.hpp"

namespace vantorel::frame {

namespace {

// A gap of exactly two seconds still counts as too soon, because the test below uses
// less-or-equal.
constexpr auto kSlowLogInterval = std::chrono::seconds(2);
// A shown text longer than this is re-shaped as one huge block.
constexpr std::size_t kHugeBlockBytes = 8191;
constexpr std::size_t kManyMessages = 40;

struct MessageSizes {
    std::size_t count = 0;
    std::size_t stored = 0;  // the longest text
    std::size_t shown = 0;   // the longest text as the timeline shows it
};

// Both lengths are maxima over all messages and are taken separately, so they may come from
// different messages. With no messages all three sizes stay 0.
MessageSizes measure_messages(const shell::RootView& view) {
    MessageSizes sizes;
    sizes.count = view.messages.size();
    for (std::size_t index = 0; index < view.messages.size(); ++index) {
        const std::size_t length = view.messages[index].text.size();
        // A text counts as expanded when any of its segments was expanded.
        const auto first = view.expanded_texts.lower_bound({static_cast<std::uint64_t>(index), 0});
        // The lookup lands on the first key at or after this index: for message 3, a key (3, 2)
        // means expanded, while landing on (5, 0) means it is not.
        const bool expanded = first != view.expanded_texts.end() && first->first == index;
        sizes.stored = std::max(sizes.stored, length);
        sizes.shown = std::max(sizes.shown, expanded ? length : std::min(length, conversation::kLongTextWindowBytes));
    }
    return sizes;
}

}  // namespace

// The first matching cause wins: with 50 messages and one expanded text of 9000 bytes, the block
// size is blamed, as 9000 exceeds 8191, and the count is not looked at.
std::string slow_frame_message(const shell::RootView& view, double ms) {
    const MessageSizes sizes = measure_messages(view);
    std::string_view cause = "메인스레드-스톨(활성타임라인 외)";
    if (sizes.shown > kHugeBlockBytes)
        cause = "거대블록-재셰이핑";
    else if (sizes.count >= kManyMessages)
        cause = "렌더비용-메시지누적";
    std::string_view note;
    if (sizes.shown < sizes.stored)
        note = "·캡";
    else if (sizes.shown > conversation::kLongTextWindowBytes)
        note = "·펼침";
    const double p95 = vantorel_core::jank_percentile(view.frame_times);
    return fmt::format("느린 프레임 {}ms [{}] shell={} 메시지={}개 렌더블록={}B(저장{}B{}) p95={}ms", std::llround(ms),
                       cause, shell::nav_mode_log_name(handlers::nav_mode(view)), sizes.count, sizes.shown,
                       sizes.stored, note, std::llround(p95));
}

// Call it after recording nothing else for the frame: it adds the frame itself, so the percentile
// in the log line includes it.
void finish_frame_timing(shell::RootView& view, platform::ui::Instant started, platform::ui::Instant finished) {
    const double ms =
        finished > started ? std::chrono::duration<double, std::milli>(finished - started).count() : 0.0;
    // A clock that did not move forward gives 0, which is dropped here so that it cannot pull the
    // percentiles down.
    if (ms == 0.0 || std::isinf(ms)) return;
    view.frame_times.record(ms);
    if (ms > kStutterMs) view.frame_stamp = finished;
    if (ms <= kSlowLogMs) return;
    if (view.last_slow_log_at && finished - *view.last_slow_log_at <= kSlowLogInterval) return;
    // The stamp is set before the level check, so a switched-off log still uses up the interval.
    view.last_slow_log_at = finished;
    if (!vantorel_core::log::enabled(vantorel_core::log::Level::Warn, "vantorel")) return;
    vantorel_core::log::warn("vantorel", "{}", slow_frame_message(view, ms));
}

}  // namespace vantorel::frame
