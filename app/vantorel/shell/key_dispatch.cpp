// The window's key dispatcher. A key press goes through the stages below in their order; the first stage
// that takes the key ends the dispatch. A stage that acted on the key keeps its text from being typed into
// the focused field; a stage that only ends the dispatch (a letter in the palette, the editor, the composer)
// leaves the text to the text input.

#include "shell/key_dispatch.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/prompt_submit.hpp"
#include "engine/slash_commands.hpp"
#include "handlers/editor_close.hpp"
#include "handlers/frame_handlers.hpp"
#include "handlers/mcp_consent.hpp"
#include "handlers/terminal_panel.hpp"
#include "handlers/terminal_text.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/events.hpp"
#include "platform/ui/services.hpp"
#include "shell/open_windows.hpp"
#include "shell/rename_field.hpp"
#include "shell/field_clipboard.hpp"
#include "shell/terminal_keys.hpp"
#include "shell/window_opening.hpp"
#include "state/root_view.hpp"
#include "timeline/timeline_copy.hpp"
#include "vantorel_core/text/text.hpp"
#include "widgets/update_button.hpp"

namespace vantorel::shell {

namespace {

using platform::ui::Context;
using platform::ui::KeyDownEvent;
using platform::ui::Window;
using vantorel_core::SelectionMode;
using vantorel_core::ShortcutAction;

// What a stage did with the key.
enum class Outcome : std::uint8_t {
    Pass,     // not this stage's: the next stage tries it
    Ended,    // the dispatch ends here; the key's text still reaches the focused field
    Handled,  // the stage acted on the key: the dispatch ends and the key types nothing
};

// The key press as the stages read it.
struct Key {
    const std::string& name;
    const std::string& text;
    bool ctrl;
    bool alt;
    bool shift;

    bool is(std::string_view other) const { return name == other; }
    SelectionMode selection() const { return shift ? SelectionMode::Extend : SelectionMode::Collapse; }
};

// --- Shared pieces -------------------------------------------------------------------------------------

bool runs_builtin_agent(const RootView& view) {
    return view.active_pane >= view.pane_agent.size() || view.pane_agent[view.active_pane] == PaneAgent::Builtin;
}

// The composer's Enter: a planner item in the workspace, a line break with Shift, else the composer is sent
// (a command word runs its command instead).
void composer_enter(RootView& view, const Key& key, Window& window) {
    if (!view.show_workbench)
        view.add_workspace_item();
    else if (key.shift)
        view.input_insert("\n");
    else
        engine::send_composer(view, window.app().clock().now());
}

// The window's editing keys, one table for every text field, with Shift extending the selection in every
// cursor movement. `Field` supplies the operations on its text and `other_key` for the keys it alone knows;
// a key neither knows ends the dispatch, its text left to the text input.
template <class Field>
Outcome edit_text_field(Field& field, const Key& key) {
    const SelectionMode mode = key.selection();
    if (key.ctrl) {
        if (key.is("a"))
            field.select_all();
        else if (key.is("c"))
            field.copy();
        else if (key.is("v"))
            field.paste();
        else if (key.is("x"))
            field.cut();
        else if (key.is("z") && key.shift)
            field.redo();
        else if (key.is("z"))
            field.undo();
        else if (key.is("up"))
            field.set_cursor(0, mode);
        else if (key.is("down"))
            field.set_cursor(field.size(), mode);
        else if (key.is("left"))
            field.move_to_line_start(mode);
        else if (key.is("right"))
            field.move_to_line_end(mode);
        else if (key.is("backspace"))
            field.delete_to_start();
        else
            return field.other_key(key);
        return Outcome::Handled;
    }
    if (key.is("up"))
        field.move_up(mode);
    else if (key.is("down"))
        field.move_down(mode);
    else if (key.is("left") && key.alt)
        field.move_word_left(mode);
    else if (key.is("left"))
        field.move_left(mode);
    else if (key.is("right") && key.alt)
        field.move_word_right(mode);
    else if (key.is("right"))
        field.move_right(mode);
    else if (key.is("home"))
        field.move_to_line_start(mode);
    else if (key.is("end"))
        field.move_to_line_end(mode);
    else if (key.is("delete"))
        field.delete_forward();
    else if (key.is("backspace") && key.alt)
        field.delete_word_backward();
    else if (key.is("backspace"))
        field.delete_backward();
    else
        return field.other_key(key);
    return Outcome::Handled;
}

// A text field as the key table edits it: the open file, the composer, the palette's, search bar's or
// file picker's query, or the project tree's name field. Every operation goes through the field's one edit
// operation (`AppState::edit_field`), the clipboard's too (`shell/field_clipboard.hpp`). What differs by field:
// Up and Down in a query step through its list and Enter runs its row; Ctrl+Backspace deletes to the start
// of the line in the editor and of the whole text in the composer; Ctrl+C in the composer copies a timeline
// selection before its own; the editor's Tab, Enter, Page Up/Down and Ctrl+S, the composer's Enter, and the
// name field's Enter, which closes it and makes the file or renames the entry.
struct TextField {
    RootView& view;
    vantorel_core::FocusedField which;
    Window& window;
    Context<RootView>& cx;

    using EditBuffer = vantorel_core::EditBuffer;
    using Which = vantorel_core::FocusedField;

    template <class Edit>
    void edit(Edit&& change) {
        const std::string before = which == Which::Search ? view.search_query : std::string();
        view.edit_field(which, std::forward<Edit>(change));
        if (which == Which::Search && view.search_query != before) view.refresh_search_after_edit();
    }

    std::size_t size() const {
        switch (which) {
            case Which::Editor: return view.open_file ? view.open_file->buffer.text.size() : 0;
            case Which::Palette: return view.palette_query.size();
            case Which::Search: return view.search_query.size();
            case Which::FilePicker: return view.file_picker_query.size();
            case Which::Rename: return view.rename ? view.rename->name.size() : 0;
            case Which::Composer: break;
        }
        return view.input.size();
    }
    bool is_query() const {
        return which == Which::Palette || which == Which::Search || which == Which::FilePicker;
    }

    void select_all() {
        edit([](EditBuffer& b) {
            b.marked_range.reset();
            b.selection_start = 0;
            b.selection_end = b.text.size();
            b.cursor_at_start = false;
        });
    }
    void copy() {
        if (which == Which::Composer && conversation::copy_timeline_selection(view, window)) return;
        copy_field_selection(view, which, window.app().services());
    }
    void paste() { paste_into_field(view, which, window.app().services()); }
    void cut() { cut_field_selection(view, which, window.app().services()); }
    void undo() { edit([](EditBuffer& b) { b.undo(); }); }
    void redo() { edit([](EditBuffer& b) { b.redo(); }); }
    void set_cursor(std::size_t offset, SelectionMode mode) {
        edit([&](EditBuffer& b) { b.set_cursor(offset, mode); });
    }
    void move_up(SelectionMode mode) {
        if (is_query())
            step_list(-1);
        else
            edit([&](EditBuffer& b) { b.move_up(mode); });
    }
    void move_down(SelectionMode mode) {
        if (is_query())
            step_list(1);
        else
            edit([&](EditBuffer& b) { b.move_down(mode); });
    }
    void move_left(SelectionMode mode) { edit([&](EditBuffer& b) { b.move_left(mode); }); }
    void move_right(SelectionMode mode) { edit([&](EditBuffer& b) { b.move_right(mode); }); }
    void move_word_left(SelectionMode mode) { edit([&](EditBuffer& b) { b.move_word_left(mode); }); }
    void move_word_right(SelectionMode mode) { edit([&](EditBuffer& b) { b.move_word_right(mode); }); }
    void move_to_line_start(SelectionMode mode) { edit([&](EditBuffer& b) { b.move_to_line_start(mode); }); }
    void move_to_line_end(SelectionMode mode) { edit([&](EditBuffer& b) { b.move_to_line_end(mode); }); }
    void delete_forward() { edit([](EditBuffer& b) { b.delete_forward(); }); }
    void delete_backward() {
        switch (which) {
            case Which::Palette: view.palette_backspace(); return;
            case Which::Search:
                view.search_backspace();
                view.refresh_search_after_edit();
                return;
            case Which::FilePicker: view.file_picker_backspace(); return;
            case Which::Editor:
            case Which::Composer:
            case Which::Rename: break;
        }
        edit([](EditBuffer& b) { b.delete_backward(); });
    }
    void delete_word_backward() { edit([](EditBuffer& b) { b.delete_word_backward(); }); }
    void delete_to_start() {
        if (which == Which::Composer)
            view.input_delete_to_start();
        else
            edit([](EditBuffer& b) { b.delete_to_line_start(); });
    }

    // A query's list: the palette's commands, the search hits, the file picker's files.
    void step_list(std::int32_t step) {
        if (which == Which::Palette) {
            view.move_palette_selection(step);
        } else if (which == Which::FilePicker) {
            view.move_file_picker_selection(step);
        } else if (view.search_in_terminal) {
            view.step_terminal_search(step);
        } else {
            view.move_search_selection(step);
            view.show_search_hit();
        }
    }

    Outcome other_key(const Key& key) {
        switch (which) {
            case Which::Editor: return editor_key(key);
            case Which::Composer:
                if (key.ctrl || !key.is("enter")) return Outcome::Ended;
                composer_enter(view, key, window);
                return Outcome::Handled;
            case Which::Rename: return rename_key(key);
            case Which::Palette:
            case Which::Search:
            case Which::FilePicker: break;
        }
        if (!key.is("enter")) return Outcome::Ended;
        if (which == Which::Palette)
            view.run_palette_item(cx);
        else if (which == Which::FilePicker)
            view.open_picked_file(cx);
        else
            step_list(key.shift ? -1 : 1);
        return Outcome::Handled;
    }

    // Enter closes the field and makes the file or renames the entry; no later stage sees any key. A plain
    // key's text is typed (a character no file name may hold is refused by the field's edit); a Ctrl or Alt
    // chord types nothing.
    Outcome rename_key(const Key& key) {
        if (!key.is("enter") || !view.rename) return key.ctrl || key.alt ? Outcome::Handled : Outcome::Ended;
        const RenameField field = std::move(*view.rename);
        view.rename.reset();
        commit_rename_field(view, field, cx);
        return Outcome::Handled;
    }

    Outcome editor_key(const Key& key) {
        if (key.ctrl && key.is("s"))
            view.save_editor_file(cx);
        else if (key.is("tab"))
            edit([](EditBuffer& b) { b.insert("    "); });
        else if (key.is("enter"))
            edit([](EditBuffer& b) { b.insert("\n"); });
        else if (key.is("pageup") || key.is("pagedown"))
            move_by_page(key.is("pageup"), key.selection());
        else
            return Outcome::Ended;
        return Outcome::Handled;
    }
    // A page is the lines the editor's view showed in its last frame, less one kept for context.
    void move_by_page(bool up, SelectionMode mode) {
        const std::size_t shown = view.editor_list_state.rendered_item_count();
        const std::size_t lines = shown > 2 ? shown - 1 : 1;
        edit([&](EditBuffer& b) {
            for (std::size_t i = 0; i < lines; ++i) {
                const std::size_t before = b.cursor();
                up ? b.move_up(mode) : b.move_down(mode);
                if (b.cursor() == before) break;
            }
        });
    }
};

Outcome edit_field_keys(RootView& view, vantorel_core::FocusedField which, const Key& key, Window& window,
                        Context<RootView>& cx) {
    TextField field{view, which, window, cx};
    return edit_text_field(field, key);
}

// --- Stage 1: recording a shortcut -----------------------------------------------------------------------

constexpr std::array<std::string_view, 16> kModifierKeyNames = {
    "fn",  "cmd",    "alt",     "opt",     "win",     "ctrl",     "meta",     "shift",
    "super", "option", "command", "control", "windows", "function", "capslock", "platform",
};

Outcome record_shortcut(RootView& view, const Key& key) {
    if (view.recording_shortcut >= ShortcutAction::kCount) return Outcome::Pass;
    if (key.name.empty()) return Outcome::Handled;
    if (key.is("escape")) {
        view.recording_shortcut = kNotRecording;
        return Outcome::Handled;
    }
    if (std::find(kModifierKeyNames.begin(), kModifierKeyNames.end(), key.name) != kModifierKeyNames.end())
        return Outcome::Handled;
    // A binding needs Ctrl or Alt: a bare key would take a letter from every text field.
    if (!key.ctrl && !key.alt) return Outcome::Handled;
    const ShortcutAction action(static_cast<ShortcutAction::Value>(view.recording_shortcut));
    const vantorel_core::KeyBinding binding{vantorel_core::to_lower(key.name), key.ctrl, key.alt, key.shift};
    // A chord a fixed key or another action holds would run this action in place of what its label
    // promises: the row says who holds it, and the recording goes on.
    if (const auto refusal = vantorel_core::chord_refusal(action, binding, view.key_bindings)) {
        view.refused_shortcut = RefusedShortcut{action, binding, *refusal};
        return Outcome::Handled;
    }
    view.refused_shortcut.reset();
    if (binding == action.default_binding())
        view.key_bindings.erase(action);
    else
        view.key_bindings[action] = binding;
    view.save_ui_settings();
    view.recording_shortcut = kNotRecording;
    return Outcome::Handled;
}

// --- Stage 2: the inline name field ----------------------------------------------------------------------

// The name field is modal: it takes every key, Escape drops it, the rest are the window's editing keys.
Outcome edit_rename_field(RootView& view, const Key& key, Window& window, Context<RootView>& cx) {
    if (!view.rename) return Outcome::Pass;
    if (key.is("escape")) {
        view.rename.reset();
        return Outcome::Handled;
    }
    return edit_field_keys(view, vantorel_core::FocusedField::Rename, key, window, cx);
}

// --- Stage 3: the user's bindings ------------------------------------------------------------------------

Outcome run_user_binding(RootView& view, const Key& key) {
    const vantorel_core::KeyPress press{key.ctrl, key.alt, key.shift, false, key.name};
    for (const ShortcutAction action : ShortcutAction::all()) {
        const std::optional<vantorel_core::KeyBinding> binding = view.has_custom_binding(action);
        if (binding && binding->matches(press) && view.run_shortcut(action)) return Outcome::Handled;
    }
    return Outcome::Pass;
}

// --- Escape: the topmost open layer closes first ---------------------------------------------------------

// Escape and Ctrl+W close one thing, the topmost open layer: the palette (which takes the keys even over
// the file picker), then the file picker, the pairing dialog, help, onboarding and the settings panel, the
// menus and the search bar; the dialogs that close only by their own buttons keep the key from all beneath.
// Only when none of them is open do they close the open file, and only where the editor is shown (the
// workbench): the file keeps unsaved edits unless the key comes again within a few seconds. False when
// nothing was open.
bool close_topmost_layer(RootView& view, Context<RootView>& cx) {
    if (view.palette_open) {
        view.palette_open = false;
        view.palette_marked_range.reset();
    } else if (view.file_picker_open) {
        view.file_picker_open = false;
        view.file_picker_marked_range.reset();
    } else if (view.pair_dialog_open) {
        handlers::close_pairing_dialog(view);
    } else if (view.help_open) {
        handlers::close_help(view);
    } else if (view.onboarding_open && view.signed_in) {
        view.dismiss_onboarding(cx);
    } else if (frame::update_dialog_shown(view)) {
        // As the dialog's cancel: a running download ends, the offer moves into the bar.
        handlers::defer_update(view);
    } else if (view.views_dialog_open || view.cli_login_needed < kNoLoginNeeded ||
               view.cli_install_prompt < kNoCliAgent) {
        // These dialogs close only by their own buttons; Escape still reaches nothing beneath them.
    } else if (view.settings_open) {
        view.settings_open = false;
    } else if (view.file_menu_path) {
        view.file_menu_path.reset();
    } else if (view.project_menu) {
        view.project_menu.reset();
    } else if (view.search_open) {
        view.search_open = false;
        view.search_marked_range.reset();
    } else if (view.open_file && view.show_workbench) {
        handlers::request_close_editor_file(view);
    } else {
        return false;
    }
    return true;
}

Outcome close_on_escape(RootView& view, const Key& key, Context<RootView>& cx) {
    return key.is("escape") && close_topmost_layer(view, cx) ? Outcome::Handled : Outcome::Pass;
}

// --- Stage 4: the fixed window keys -----------------------------------------------------------------------

Outcome run_window_key(RootView& view, const Key& key, Window& window, Context<RootView>& cx) {
    // The rows marked as an action's default give way to the user's own binding for that action.
    auto default_of = [&view](ShortcutAction action) { return !view.has_custom_binding(action); };
    if (key.ctrl) {
        if (key.is("q") && !key.shift) {
            quit_every_window(view, cx, QuitFrom::Window);
            return Outcome::Handled;
        }
        // Ctrl+S saves the unsaved document, this window's or the one a prompt named, whatever has the keys.
        if (key.is("s") && !key.shift && !key.alt && save_named_document(view, cx)) return Outcome::Handled;
        if (key.is("n") && key.shift) {
            platform::ui::App& app = window.app();
            app.defer([&app] { open_main_window(app); });
            return Outcome::Handled;
        }
        if (key.is("w") && !key.shift) {
            if (!close_topmost_layer(view, cx)) view.close_window(window, cx);
            return Outcome::Handled;
        }
        // Each of these rows does what its action does when a binding fires it.
        if (key.is("p") && key.shift && default_of(ShortcutAction::Palette)) {
            view.run_shortcut(ShortcutAction::Palette);
            return Outcome::Handled;
        }
        if (key.is("f") && !key.shift && default_of(ShortcutAction::Search) && !editor_is_active(view) &&
            view.run_shortcut(ShortcutAction::Search))
            return Outcome::Handled;
        if (key.is("p") && !key.shift && default_of(ShortcutAction::FilePicker)) {
            view.run_shortcut(ShortcutAction::FilePicker);
            return Outcome::Handled;
        }
        if (key.is("enter") && view.input_focused) {
            // A command word runs its command, never sent to the model.
            engine::send_composer_now(view, window.app().clock().now());
            return Outcome::Handled;
        }
        for (const auto& [name, action] : {std::pair{",", ShortcutAction::Settings},
                                           std::pair{"1", ShortcutAction::Workspace},
                                           std::pair{"2", ShortcutAction::Workbench}}) {
            if (key.is(name) && default_of(action)) {
                view.run_shortcut(action);
                return Outcome::Handled;
            }
        }
        if (key.is("grave") || key.is("`")) {
            handlers::toggle_terminal_panel(view);
            return Outcome::Handled;
        }
    }
    return Outcome::Pass;
}

// Whether a layer that takes every key is open: the palette, the file picker or a modal dialog. The mode
// and navigation keys then do nothing.
bool keys_held_by_layer(const RootView& view) {
    return view.palette_open || view.file_picker_open || view.settings_open || view.help_open ||
           (view.onboarding_open && view.signed_in) || view.pair_dialog_open || view.views_dialog_open ||
           view.cli_login_needed < kNoLoginNeeded || view.cli_install_prompt < kNoCliAgent || !view.signed_in;
}

// --- Stage 5: the editor ---------------------------------------------------------------------------------

Outcome edit_in_editor(RootView& view, const Key& key, Window& window, Context<RootView>& cx) {
    if (!editor_is_active(view)) return Outcome::Pass;
    return edit_field_keys(view, vantorel_core::FocusedField::Editor, key, window, cx);
}

// --- Stage 6: modes and navigation -----------------------------------------------------------------------

// The next or previous shown planner tab after the current one, wrapping around.
void step_workspace_tab(RootView& view, int step) {
    const auto& tabs = view.workspace_tabs;
    if (tabs.empty()) return;
    const auto found = std::find(tabs.begin(), tabs.end(), view.workspace_tab);
    const std::size_t at = found == tabs.end() ? 0 : static_cast<std::size_t>(found - tabs.begin());
    const std::size_t n = tabs.size();
    view.workspace_tab = tabs[step > 0 ? (at + 1) % n : (at + n - 1) % n];
}

std::optional<vantorel_core::PaneDirection> arrow_direction(const Key& key) {
    if (key.is("up")) return vantorel_core::PaneDirection::Up;
    if (key.is("down")) return vantorel_core::PaneDirection::Down;
    if (key.is("left")) return vantorel_core::PaneDirection::Left;
    if (key.is("right")) return vantorel_core::PaneDirection::Right;
    return std::nullopt;
}

Outcome run_navigation_key(RootView& view, const Key& key, Context<RootView>& cx) {
    if (key.is("b") && key.ctrl && !key.shift) {
        const ShortcutAction action = key.alt ? ShortcutAction::RightPanel : ShortcutAction::LeftPanel;
        if (!view.has_custom_binding(action)) {
            view.run_shortcut(action);
            return Outcome::Handled;
        }
        return Outcome::Pass;
    }
    // Under the palette, the file picker or a modal dialog the mode and navigation keys do nothing: they
    // would act on the window beneath.
    const bool pane_arrow = key.ctrl && key.alt && !key.shift && arrow_direction(key);
    if ((key.is("tab") || pane_arrow) && keys_held_by_layer(view)) return Outcome::Handled;
    if (key.is("tab") && key.shift && !key.ctrl) {
        if (runs_builtin_agent(view))
            view.cycle_permission_mode(cx);
        else
            view.cycle_cli_permission_mode(cx);
        return Outcome::Handled;
    }
    if (key.is("tab") && !key.ctrl && !key.shift && !key.alt) {
        if (vantorel_core::trim(view.input).empty() && !view.suggestions.empty()) {
            view.set_input(view.suggestions.front());
            view.input_focused = true;
            view.editor_focused = false;
            return Outcome::Handled;
        }
        return Outcome::Pass;
    }
    if (key.ctrl && key.alt && !key.shift) {
        if (!view.show_workbench && (key.is("right") || key.is("left"))) {
            step_workspace_tab(view, key.is("right") ? 1 : -1);
            return Outcome::Handled;
        }
        const std::optional<vantorel_core::PaneDirection> direction = arrow_direction(key);
        if (direction && view.split_layout.pane_count() > 1) {
            if (std::optional<std::size_t> next = view.split_layout.neighbor(view.active_pane, *direction))
                view.switch_pane(*next);
            return Outcome::Handled;
        }
    }
    return Outcome::Pass;
}

// --- Stages 7 to 9: the palette, the search bar and the file picker ----------------------------------------

// Each query takes the window's editing keys while its layer is open (the palette over the search bar over
// the file picker, as the typed text goes).
Outcome edit_palette(RootView& view, const Key& key, Window& window, Context<RootView>& cx) {
    if (!view.palette_open) return Outcome::Pass;
    return edit_field_keys(view, vantorel_core::FocusedField::Palette, key, window, cx);
}

Outcome edit_search_bar(RootView& view, const Key& key, Window& window, Context<RootView>& cx) {
    if (!view.search_open) return Outcome::Pass;
    return edit_field_keys(view, vantorel_core::FocusedField::Search, key, window, cx);
}

Outcome edit_file_picker(RootView& view, const Key& key, Window& window, Context<RootView>& cx) {
    if (!view.file_picker_open) return Outcome::Pass;
    return edit_field_keys(view, vantorel_core::FocusedField::FilePicker, key, window, cx);
}

// --- Stage 10: dialogs, the terminal, the composer's popovers and the composer -----------------------------

// The terminal takes the keys that no field or layer above took: neither the composer nor the editor has
// them and a shell session runs.
bool terminal_takes_keys(const RootView& view) {
    return !view.input_focused && !editor_is_active(view) && view.terminal;
}

// Ctrl+C copies the terminal's selected rows. A timeline selection is copied only while the terminal does
// not take the keys: there Ctrl+C without a terminal selection interrupts the shell's program.
Outcome copy_selection(RootView& view, const Key& key, Window& window) {
    if (!key.ctrl || !key.is("c")) return Outcome::Pass;
    if (view.copy_terminal_selection(window)) return Outcome::Handled;
    if (!terminal_takes_keys(view) && conversation::copy_timeline_selection(view, window)) return Outcome::Handled;
    return Outcome::Pass;
}

Outcome pass_to_terminal(RootView& view, KeyDownEvent& event, const Key& key, Window& window) {
    if (!terminal_takes_keys(view)) return Outcome::Pass;
    if (key.ctrl && key.is("v")) {
        handlers::paste_into_terminal(view, window.app().services());
    } else if (std::optional<std::string> bytes = key_to_terminal_bytes(
                   event, [&](terminal::TerminalKey terminal_key, terminal::KeyModifiers modifiers) {
                       return view.terminal->key_bytes(terminal_key, modifiers);
                   })) {
        view.terminal->scroll_to_bottom();
        view.terminal->write_input(*bytes);
    }
    return Outcome::Handled;
}

Outcome complete_mention(RootView& view, const Key& key) {
    const std::optional<std::string> query = view.mention_query();
    if (!query || !(key.is("tab") || key.is("enter"))) return Outcome::Pass;
    const std::optional<std::vector<std::string>> matches = view.project_file_matches(*query, kMentionMatchLimit);
    // While the whole project is searched the key is held for the answer: it neither sends the message
    // nor takes a match from part of the project.
    if (matches && matches->empty()) return Outcome::Pass;
    view.pick_mention();
    return Outcome::Handled;
}

Outcome run_slash_popovers(RootView& view, const Key& key, Window& window) {
    const bool accept = key.is("tab") || key.is("enter");
    const std::int32_t step = key.is("up") ? -1 : key.is("down") ? 1 : 0;
    if (!accept && step == 0) return Outcome::Pass;
    if (view.has_slash_candidates()) {
        if (accept)
            view.accept_slash_candidate();
        else
            view.move_slash_candidate(step);
        return Outcome::Handled;
    }
    if (view.slash_popup_open() && runs_builtin_agent(view)) {
        if (accept)
            engine::run_slash_command(view, window.app().clock().now());
        else
            view.move_slash_selection(step);
        return Outcome::Handled;
    }
    return Outcome::Pass;
}

Outcome edit_composer(RootView& view, const Key& key, Window& window, Context<RootView>& cx) {
    if (view.input_focused)
        return edit_field_keys(view, vantorel_core::FocusedField::Composer, key, window, cx);
    if (key.is("backspace"))
        view.input_delete_backward();
    else if (key.is("enter"))
        composer_enter(view, key, window);
    else
        return Outcome::Ended;
    return Outcome::Handled;
}

// The MCP question's buttons from the keyboard. Tab from an empty composer reaches "Allow", Tab again
// "Refuse", once more back to the composer; the arrows move between the two, Enter or Space answers with
// the one that has the keys, Escape gives the keys back. Any other key gives them back too and goes on, so
// the composer still takes what is typed ("/mcp").
Outcome answer_mcp_question_keys(RootView& view, const Key& key) {
    const bool asked = handlers::shown_mcp_question(view) != nullptr && !editor_is_active(view) &&
                       !terminal_takes_keys(view) && !keys_held_by_layer(view);
    if (!asked) {
        view.mcp_answer_focus = McpAnswerFocus::None;
        return Outcome::Pass;
    }
    const bool plain = !key.ctrl && !key.alt && !key.shift;
    McpAnswerFocus& focus = view.mcp_answer_focus;
    if (focus == McpAnswerFocus::None) {
        if (!plain || !key.is("tab") || !vantorel_core::trim(view.input).empty()) return Outcome::Pass;
        focus = McpAnswerFocus::Allow;
        return Outcome::Handled;
    }
    if (plain && key.is("tab")) {
        focus = focus == McpAnswerFocus::Allow ? McpAnswerFocus::Refuse : McpAnswerFocus::None;
        return Outcome::Handled;
    }
    if (plain && (key.is("left") || key.is("right"))) {
        focus = focus == McpAnswerFocus::Allow ? McpAnswerFocus::Refuse : McpAnswerFocus::Allow;
        return Outcome::Handled;
    }
    if (plain && (key.is("enter") || key.is("space"))) {
        const bool allow = focus == McpAnswerFocus::Allow;
        focus = McpAnswerFocus::None;
        handlers::answer_mcp_question(view, allow);
        return Outcome::Handled;
    }
    focus = McpAnswerFocus::None;
    return key.is("escape") ? Outcome::Handled : Outcome::Pass;
}

Outcome dispatch(RootView& view, KeyDownEvent& event, Window& window, Context<RootView>& cx) {
    const auto& mods = event.modifiers();
    const Key key{event.key(), event.keystroke().text, mods.control, mods.alt, mods.shift};
    Outcome outcome = record_shortcut(view, key);
    if (outcome == Outcome::Pass) outcome = edit_rename_field(view, key, window, cx);
    if (outcome == Outcome::Pass) outcome = run_user_binding(view, key);
    if (outcome == Outcome::Pass) outcome = run_window_key(view, key, window, cx);
    if (outcome == Outcome::Pass) outcome = answer_mcp_question_keys(view, key);
    if (outcome == Outcome::Pass) outcome = close_on_escape(view, key, cx);
    if (outcome == Outcome::Pass) outcome = edit_in_editor(view, key, window, cx);
    if (outcome == Outcome::Pass) outcome = run_navigation_key(view, key, cx);
    if (outcome == Outcome::Pass) outcome = edit_palette(view, key, window, cx);
    if (outcome == Outcome::Pass) outcome = edit_search_bar(view, key, window, cx);
    if (outcome == Outcome::Pass) outcome = edit_file_picker(view, key, window, cx);
    if (outcome == Outcome::Pass) outcome = copy_selection(view, key, window);
    if (outcome == Outcome::Pass) outcome = pass_to_terminal(view, event, key, window);
    if (outcome == Outcome::Pass) outcome = complete_mention(view, key);
    if (outcome == Outcome::Pass) outcome = run_slash_popovers(view, key, window);
    if (outcome == Outcome::Pass) outcome = edit_composer(view, key, window, cx);
    return outcome;
}

}  // namespace

void handle_key_down(RootView& view, KeyDownEvent& event, Window& window, Context<RootView>& cx) {
    if (dispatch(view, event, window, cx) == Outcome::Handled) event.suppress_text();
}

}  // namespace vantorel::shell
