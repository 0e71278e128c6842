/*
 * Carries out the chat panel's clicks: copying message or segment text, sending a suggestion, and
 * editing the composer's files, mentions and slash selection. Both copy paths look the message up
 * again through pane_message_list, because the list may have changed after the frame that supplied
 * the index. Segment copying also goes through the view's segment cache, then picks the text by
 * segment kind. The sending and slash actions first write the view's state, then call an engine
 * function that is given only the view and the time.
 */
#include "handlers/chat_actions.hpp"

#include <variant>

#include "conversation/list_text.hpp"
#include "conversation/selectable_text.hpp"
#include "conversation/shown_text.hpp"
#include "conversation/styled_text_cache.hpp"
#include "conversation/table_grid.hpp"
#include "conversation/tool_label.hpp"

#include "engine/prompt_submit.hpp"
#include "engine/slash_commands.hpp"
#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/window.hpp"
#include "handlers/pane_message_list.hpp"
#include "state/root_view.hpp"

namespace vantorel::handlers {

bool copy_message_text(shell::RootView& view, platform::ui::Window& window, std::uint64_t pane,
                       std::size_t index) {
    const std::vector<vantorel_core::ChatMessage>* list = pane_message_list(view, pane);
    if (list == nullptr || index >= list->size()) return false;  // the list changed since the frame was built
    return write_clipboard(view, window.app().services(), (*list)[index].text);
}

namespace {

namespace segment = conversation::segment;

// What one segment's copy button copies, by kind.
struct CopyText {
    // Table, list and quote text comes out of this view's caches. std::visit needs an overload for
    // every segment kind, so a new kind must be given one here.
    shell::RootView& view;
    std::optional<std::string> operator()(const segment::Text& s) const { return s.text; }
    std::optional<std::string> operator()(const segment::Tool& s) const {
        // A tool without output still copies its label, followed by a line break and nothing more.
        return "🔧 " + conversation::tool_card_label(s.name) + "\n" + s.output.value_or("");
    }
    // No value, unlike an empty string, tells the caller that there is nothing to copy for this
    // kind.
    std::optional<std::string> operator()(const segment::ToolOutputBlock&) const { return std::nullopt; }
    std::optional<std::string> operator()(const segment::Alert& s) const { return "⚠️ " + s.text; }
    std::optional<std::string> operator()(const segment::Table& s) const {
        return conversation::cached_table(view.table_cache, s)->grid_text;
    }
    std::optional<std::string> operator()(const segment::List& s) const {
        return conversation::cached_list(view.markdown_cache, s.items)->text;
    }
    std::optional<std::string> operator()(const segment::Quote& s) const {
        return conversation::cached_markdown(view.markdown_cache, s.text)->text;
    }
    std::optional<std::string> operator()(const segment::Thinking& s) const { return s.text; }
    std::optional<std::string> operator()(const segment::Code& s) const { return s.text; }
};

}  // namespace

std::optional<std::string> segment_copy_text(shell::RootView& view, std::uint64_t pane, std::size_t index,
                                             std::size_t segment) {
    const std::vector<vantorel_core::ChatMessage>* list = pane_message_list(view, pane);
    if (list == nullptr || index >= list->size()) return std::nullopt;  // the list changed since the frame
    const std::string& text = (*list)[index].text;
    // The segment index counts within the form on screen, so the same expanded-or-tail choice has
    // to be made here before the index means anything.
    const conversation::LongText long_text = view.expanded_texts.contains({index, conversation::kWholeMessageSegment})
                                                 ? conversation::LongText::Whole
                                                 : conversation::LongText::Tail;
    const auto shown = conversation::cached_message_segments(view.segment_cache, view.language, text, long_text);
    if (segment >= shown->size()) return std::nullopt;
    const auto whole =
        conversation::cached_message_segments(view.segment_cache, view.language, text, conversation::LongText::Whole);
    // The same segment list serves both forms, so the index needs no translation.
    if (shown == whole) return std::visit(CopyText{view}, (*shown)[segment]);
    // A cut message numbers its segments differently from the whole one. The cut marker's text, in
    // the window's language, is passed along for the matching.
    const std::optional<std::size_t> in_whole = conversation::whole_segment_index(
        *shown, *whole, segment, vantorel_core::i18n_lookup(view.language, "timeline.cut_marker"));
    // Without a counterpart in the whole message, the shown segment's own text is copied.
    return std::visit(CopyText{view}, in_whole ? (*whole)[*in_whole] : (*shown)[segment]);
}

void send_suggestion(shell::RootView& view, std::string text, platform::ui::Instant now) {
    // Must come before the send, which receives no text of its own.
    view.set_input(std::move(text));
    engine::send_composer(view, now);
}

void remove_file_reference(shell::RootView& view, std::size_t index) {
    // With two files, index 2 is ignored; erasing at the end position would be undefined
    // behaviour.
    if (index < view.mentioned_files.size())
        view.mentioned_files.erase(view.mentioned_files.begin() + static_cast<std::ptrdiff_t>(index));
}

void insert_mention(shell::RootView& view, std::string_view path) { view.insert_file_mention(path); }

void run_slash_row(shell::RootView& view, std::size_t index, shell::Instant now) {
    // The command to run is not passed on, so the selection has to be set first.
    view.slash_selection = index;
    engine::run_slash_command(view, now);
}

}  // namespace vantorel::handlers
