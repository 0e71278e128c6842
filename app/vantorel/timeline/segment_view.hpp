#pragma once
// The chat timeline's drawing of message texts and segments: every text goes through one selectable-text
// element (selection across messages, link clicks, search matches, the window over a long text, the laid-out
// text cached per window), and each segment kind gets its container, hover group and copy button.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversation/segment.hpp"
#include "conversation/styled_text.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"

namespace vantorel::conversation {

// A copy button's click: `text` goes to the clipboard, an empty text too, with a "Copied" toast.
handlers::FrameCallback<platform::ui::ClickEvent> copy_text_click(const handlers::RootContext& cx, std::string text);

// The number that joins "seltext", "seg-more-top" and "seg-more" to make a text's element ids.
std::uint64_t selectable_text_number(std::uint64_t pane, std::uint64_t message, std::uint64_t segment);

// A segment's copy button's click: handlers::segment_copy_text of (pane, message, segment) goes to the
// clipboard with a "Copied" toast.
handlers::FrameCallback<platform::ui::ClickEvent> copy_segment_click(const handlers::RootContext& cx,
                                                                     std::uint64_t pane, std::uint64_t message,
                                                                     std::uint64_t segment);

// The number that joins a segment's button names ("seg-copy", "toolcard", …).
std::uint64_t segment_number(std::uint64_t message, std::uint64_t segment);

// Whether a text's lines wrap in its box or stay whole (a table's rows, a code block's lines, in a box that
// scrolls sideways).
enum class TextLines : std::uint8_t { Wrapped, Unbroken };

// `text` (outside text, with styles over its own bytes) drawn selectable at (pane, message, segment) of the
// timeline as shown_text shows it; a text longer than the long-text window shows its window with a button
// that shows it whole.
platform::ui::Element render_selectable_text(shell::RootView& root, std::uint64_t pane, std::uint64_t message,
                                             std::uint64_t segment, std::string_view text,
                                             std::vector<HighlightRun> highlights, std::vector<LinkSpan> links,
                                             handlers::RootContext& cx, TextLines lines = TextLines::Wrapped);

// A "show more" button of a cut text, element id (`id_name`, `number`): a click shows the text at (message,
// segment) of pane `pane` whole from then on (handlers::expand_text).
platform::ui::Div render_expand_button(handlers::RootContext& cx, const char* id_name, std::uint64_t number,
                                       std::string label, std::uint64_t pane, std::uint64_t message,
                                       std::uint64_t segment);

// The styled form of `text` from the window's markdown cache.
std::shared_ptr<const StyledText> cached_markdown(shell::RootView& root, std::string_view text);

// `text` styled through the window's markdown cache, then drawn selectable.
platform::ui::Element cached_text_block(shell::RootView& root, std::uint64_t pane, std::uint64_t message,
                                        std::uint64_t segment, std::string_view text, handlers::RootContext& cx);

// One segment of an assistant message as one element of the timeline.
platform::ui::Element render_message_segments(shell::RootView& root, std::uint64_t pane, std::uint64_t message,
                                              std::uint64_t segment_index, const Segment& segment,
                                              handlers::RootContext& cx);

}  // namespace vantorel::conversation
