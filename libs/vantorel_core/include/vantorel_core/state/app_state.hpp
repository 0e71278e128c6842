#pragma once
// The part of one main window's state that needs no UI objects: the composer input with its undo history,
// the file open in the editor, the palette, search and file-picker queries, the active pane's conversation,
// the sidebar's projects, the pane roots and split layout, the workspace tabs and the window's switches.
//
// A default-constructed AppState is the state of a new window; the root view then applies the settings or
// the saved window layout to it. It belongs to one window and is used only on that window's UI thread.
// Text positions are byte offsets on character boundaries; the input method's UTF-16 positions are
// converted at this boundary (focused_utf16_to_offset, focused_offset_to_utf16).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantorel_core/planner/workspace_tab.hpp"
#include "vantorel_core/state/agent_role.hpp"
#include "vantorel_core/state/edit_buffer.hpp"
#include "vantorel_core/state/editor_doc.hpp"
#include "vantorel_core/state/query_caret.hpp"
#include "vantorel_core/state/rename_field.hpp"
#include "vantorel_core/state/split_layout.hpp"
#include "vantorel_core/store/chat_records.hpp"
#include "vantorel_core/text/diff.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel_core {

// One project of the sidebar, known by its folder's `project_key` (the base name for the first folder of that name).
struct SidebarProject {
    std::string name;
    std::vector<std::string> sessions;  // labels of the project's sessions, newest first
    bool expanded = false;              // its session list is unfolded

    bool operator==(const SidebarProject&) const = default;
};

// Puts the labels of `project`'s sessions in `index` that `labels` does not list yet among them, the newest
// first, as a window puts a session it starts in front: the index lists sessions in the order they were first
// stored, so the sidebar reads the same before and after a restart.
void add_stored_session_labels(std::vector<std::string>& labels, const std::vector<SessionMeta>& index,
                               std::string_view project);

// The one text field that receives typed text and the input method's calls.
enum class FocusedField : std::uint8_t { Editor, Palette, Search, FilePicker, Composer, Rename };

// The user's answer to a shell command waiting for approval.
enum class CommandDecision : std::uint8_t { Approved, Denied };

// New built-in sessions are labelled "새 세션 1", "새 세션 2", …; a label with this prefix is replaced
// by a title from the first user message.
inline constexpr std::string_view kNewSessionLabelPrefix = "새 세션 ";
// A stored session label as the window shows it: a label "새 세션 N" in the window's language ("New session 3"),
// any other label as it is. What is stored (labels are the keys of stored sessions) never changes.
std::string shown_session_label(std::string_view label, Language language);
// The longest session title, in characters, before it is cut and gets "…".
inline constexpr std::size_t kSessionTitleMaxChars = 50;
// How many hidden messages one request for older history brings back.
inline constexpr std::size_t kOlderMessagesPage = 20;

// Replaces [start, end) of a text field (clamped; a backwards range becomes empty at its start) and sets
// the field's composition range as EditBuffer::replace_range does. Gives the offset just after the new
// text, where the caller's cursor collapses.
std::size_t text_replace_range(std::string& text, std::optional<ByteRange>& marked_range, std::size_t start,
                               std::size_t end, std::string_view new_text, Composition composition);

struct AppState {
    // The composer: an edit buffer whose fields lie in the record (text, composition, history, selection).
    std::string input;
    std::optional<ByteRange> input_marked_range;
    SnapshotStack input_undo_stack;  // oldest first, at most kMaxUndoSnapshots
    SnapshotStack input_redo_stack;
    std::size_t input_selection_start = 0;
    std::size_t input_selection_end = 0;
    bool input_cursor_at_start = false;
    std::vector<std::string>
        mentioned_files;                   // full paths of mentioned files, each once, first mention first
    std::vector<std::string> suggestions;  // follow-ups from the last answer; Tab in a blank composer

    // One-line query fields, edited as the composer is (`edit_focused_field`); `*_selection` is the
    // highlighted row of the field's list, which every change of the text puts back on the first.
    std::string palette_query;
    std::optional<ByteRange> palette_marked_range;
    QueryCaret palette_caret;
    std::size_t palette_selection = 0;
    std::string search_query;
    std::optional<ByteRange> search_marked_range;
    QueryCaret search_caret;
    std::size_t search_selection = 0;
    std::string file_picker_query;
    std::optional<ByteRange> file_picker_marked_range;
    QueryCaret file_picker_caret;
    std::size_t file_picker_selection = 0;
    std::size_t slash_selection = 0;

    std::optional<EditorDoc> open_file;
    // The project tree's name field, while it is open: it takes the keyboard from every other field.
    std::optional<RenameField> rename;

    // The active pane's conversation and the sidebar.
    std::string session_label;
    std::vector<ChatMessage> messages;        // visible, oldest first
    std::vector<ChatMessage> older_messages;  // hidden earlier messages, oldest first
    std::vector<SidebarProject> projects;
    // Whether some open conversation of the program, in this window or another, has the session (project,
    // label), stored or not. The window's owner sets it; new labels and titles are chosen against it and the
    // store's index, never against this window's lists alone.
    std::function<bool(std::string_view project, std::string_view label)> session_open_anywhere;
    std::vector<NumstatEntry> review_files;
    std::optional<std::string> pending_command;  // the shell command waiting for approval

    // Panes and tabs.
    std::vector<std::optional<std::string>> pane_roots = {std::nullopt};  // project folder per pane slot
    std::size_t active_pane = 0;
    SplitLayout split_layout = SplitLayout::Single;
    std::vector<WorkspaceTab> workspace_tabs = {kWorkspaceTabDisplayOrder.begin(),
                                                kWorkspaceTabDisplayOrder.end()};
    WorkspaceTab workspace_tab = WorkspaceTab::Calendar;
    std::vector<std::string> terminal_tabs = {"zsh"};
    std::size_t active_terminal_tab = 0;

    // Panels and focus.
    bool show_workbench = true;  // false: the workspace planner is shown
    bool hide_done_todos = false;
    bool side_panel_open = true;
    bool left_panel_open = true;
    std::uint8_t side_panel_tab = 0;  // 0 files, 1 review
    // Set by every showing of Review; the window's next step reads the change list again, so what the
    // tab shows is the project as it is now, not as it was at the last scan.
    bool review_refresh_asked = false;
    bool terminal_open = false;
    bool input_focused = true;
    bool editor_focused = false;
    bool palette_open = false;
    bool search_open = false;
    bool search_in_terminal = false;
    bool file_picker_open = false;
    bool settings_open = false;
    std::uint8_t settings_tab = 0;  // 0 general, 1 models, 2 keybinds, 3 connect

    // Switches saved with the settings.
    bool notifications = true;
    bool sound = false;
    bool usage_analytics = true;
    bool claude_enabled = true;
    bool codex_enabled = true;
    bool split_show_all = false;
    bool remote_access = false;
    AgentRole mode = AgentRole::Flow;
    std::uint8_t permission_mode = 0;  // 0 "acceptEdits", 1 "plan", 2 "bypassPermissions"
    Language language = Language::English;

    // --- Text fields and the input method -----------------------------------------------------------
    FocusedField focused_field() const;
    std::string_view focused_text() const;
    // The focused field's composition, if any.
    std::optional<ByteRange> focused_marked_range() const;
    // Ends the focused field's composition; its text stays.
    void end_focused_composition();
    // The range the input method edits when the platform names none: the focused field's selection.
    ByteRange focused_selection() const;
    void replace_focused_range(std::size_t start, std::size_t end, std::string_view text,
                               Composition composition);
    std::size_t focused_offset_to_utf16(std::size_t offset) const;
    std::size_t focused_utf16_to_offset(std::size_t utf16_index) const;

    // Runs `edit` on a text field as an edit buffer: the open file's own, or the composer's or a query's
    // fields lent to one for the call. This is how every field is edited, by keys, typing and the
    // clipboard alike. A query whose text changed puts its list's highlight back on the first row. Nothing
    // runs for the editor without an open file.
    void edit_field(FocusedField field, const std::function<void(EditBuffer&)>& edit);
    void edit_focused_field(const std::function<void(EditBuffer&)>& edit) { edit_field(focused_field(), edit); }
    // The selected text of a field (empty when nothing is selected).
    std::string field_selected_text(FocusedField field) const;

    void palette_backspace();
    void search_backspace();
    void file_picker_backspace();

    // --- Composer (EditBuffer's operations on the composer's fields) ---------------------------------
    std::size_t input_cursor() const {
        return input_cursor_at_start ? input_selection_start : input_selection_end;
    }
    void input_move_left(SelectionMode mode);
    void input_move_right(SelectionMode mode);
    void input_move_word_left(SelectionMode mode);
    void input_move_word_right(SelectionMode mode);
    void input_move_to_line_start(SelectionMode mode);
    void input_move_to_line_end(SelectionMode mode);
    void input_move_up(SelectionMode mode);
    void input_move_down(SelectionMode mode);
    void input_set_cursor(std::size_t offset, SelectionMode mode);
    void input_insert(std::string_view text);
    void input_delete_backward();
    void input_delete_forward();
    void input_delete_word_backward();
    // Deletes from the start of the whole text to the cursor, ignoring any selection.
    void input_delete_to_start();
    void input_undo();
    void input_redo();
    void push_input_undo();
    std::string input_selected_text() const;
    // Collapses the composer's selection to a caret at the end of its text and ends any composition; for
    // the operations that rewrite the text themselves, so the caret never points into or past the new text.
    void input_caret_to_end();
    // Replaces the composer text as a whole: cursor at its end, no composition, no history.
    void set_input(std::string text);
    // Empties the composer after sending; mentioned_files stays.
    void clear_input();

    // --- Slash commands ------------------------------------------------------------------------------
    std::vector<std::size_t> slash_matches() const;
    bool slash_popup_open() const { return !slash_matches().empty(); }
    void move_slash_selection(std::int32_t delta);
    // The accepted command's name; none when no row matches.
    std::optional<std::string_view> accept_slash_command();
    // True for each of the six commands, after their part in this record ran ("review" opens the Review
    // tab); false for a name that is none of them. The new session of "new" and the fork of "fork" are the
    // window's to make.
    bool run_builtin_slash(std::string_view name);
    void compact_messages();

    // --- Command palette ------------------------------------------------------------------------------
    std::vector<std::size_t> palette_matches() const;
    void move_palette_selection(std::int32_t delta);
    // The PaletteAction of the highlighted row, or kPaletteNothingRan. The new session of "New session"
    // and the fork of "Fork session" are the window's to make.
    std::size_t run_palette_selection();
    // "Review changes", from the palette, from "/review" and the tab's own button: the side panel opens on
    // its Review tab and the change list is asked to be read again.
    void open_review_tab();

    // --- Conversation search, mentions, older messages -----------------------------------------------
    std::vector<std::size_t> search_matches() const;
    void move_search_selection(std::int32_t delta);
    std::optional<std::string> mention_query() const;
    void insert_file_mention(std::string_view path);
    std::size_t load_older_messages();

    // --- Projects, sessions and panes ----------------------------------------------------------------
    // Starts an empty conversation under a new label (`add_new_session_label` of the active pane).
    void new_session();
    // A new "새 세션 N" label for a conversation of `pane`: N counts on from the number of sessions the pane's
    // project (else the first project) lists to the first whose label names no session of that project,
    // listed, stored or open in any window (`free_session_label`); the project lists it first and unfolds.
    // Without any project, "새 세션 1".
    std::string add_new_session_label(std::size_t pane);
    bool auto_title_session();
    // Whether a session of `project` has `label` already: listed in this window (the entry at `except` not
    // counted) or open anywhere (`session_open_anywhere`).
    bool label_in_use(const SidebarProject& project, std::string_view label, std::optional<std::size_t> except) const;
    std::size_t find_or_add_project(std::string_view name);
    void remove_project(std::size_t project_index);
    // Also deletes the stored session (project name, label).
    void remove_session(std::size_t project_index, std::size_t session_index);
    std::optional<std::string> project_path_by_name(std::string_view name) const;
    void prune_projects();
    void set_pane_root(std::size_t pane, std::string_view folder);
    void toggle_workspace_tab(WorkspaceTab tab);
    void set_split_layout(SplitLayout layout);
    // Closes the approval of pending_command with a note in the conversation.
    void resolve_pending_command(CommandDecision decision);
};

}  // namespace vantorel_core
