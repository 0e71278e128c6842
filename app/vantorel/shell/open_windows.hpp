#pragma once
// The main windows' root views of the process, for what concerns every window at once: the quit, which
// asks about an unsaved document in any window and saves every window. Used on the UI thread only.

#include <functional>
#include <vector>

#include "platform/ui/entity.hpp"

namespace platform::ui {
class App;
class Window;
}  // namespace platform::ui

namespace vantorel::shell {

class RootView;

// Records the root view of a newly built main window.
void remember_root_view(platform::ui::Window& window, platform::ui::WeakEntity<RootView> view);

// The root views of the application's open main windows, in the order the windows were opened, `except`
// left out (the view whose update is running).
std::vector<platform::ui::Entity<RootView>> open_root_views(platform::ui::App& app, const RootView* except);

// Whether the application may quit now, asked from `asking`'s window: yes when no open window holds an
// unsaved document. Else the first time no: `asking`'s toast names every window's unsaved document
// ("Unsaved changes in a.txt, b.txt: …"), each hidden one is brought into view, and the refusal
// (`DiscardAttempt`) remembers them; asked again soon after (`handlers::kDiscardRepeatSteps`), yes, unless
// a document the question did not name is unsaved now, which asks again.
bool may_quit_every_window(RootView& asking, platform::ui::App& app);

// Ctrl+S from wherever the keys are: saves every document the last refusal in this window named
// (`DiscardAttempt`), in this window or others, as their own Ctrl+S does; without such a question naming this
// window's document, saves this window's open document when it holds unsaved text. False, saving nothing,
// when there is nothing to save.
bool save_named_document(RootView& view, platform::ui::Context<RootView>& cx);

// Where a quit request comes from: a person at a window, who can answer the question about an unsaved
// document, or the system (SIGHUP, SIGINT, SIGTERM, SIGQUIT, a lost display), where nobody can.
enum class QuitFrom { Window, System };

// Every quit of the application goes through here: Ctrl+Q, the menu's Quit, the last window's close and a
// termination signal. From a window it asks first (`may_quit_every_window`) and then saves every window
// (`RootView::quit_saving`); from the system it asks nothing: each window's unsaved document is saved as
// Ctrl+S saves it, and what that did not write (the file changed on disk, the write was refused) is kept
// with the window state for the next start to open again; then every window is saved and the
// application quits.
void quit_every_window(RootView& asking, platform::ui::Context<RootView>& cx, QuitFrom from);

// `quit_every_window` asked from the active main window (else the first one open); with no main window
// open the application quits at once.
void quit_from_active_window(platform::ui::App& app, QuitFrom from);

// How a way out treats what it could not write.
struct LeaveOptions {
    // A window closing while others stay: its planner edits that the file would not take go to a window that
    // stays, which writes them as its own (else they are kept in the window state for the next start).
    bool hand_over = false;
    // Someone at a window asked: the windows say what they wait for, and show edits kept for a moment.
    bool person = true;
};

// Every way out of a window or of the program goes through here (Ctrl+Q, the menu's Quit, the last
// window's close, a second window's close, Ctrl+W, a termination signal, the restart into a new version):
// each of `views` (`running` is the view whose update is running, or none) hands its planner edits to its
// writer, which waits for the lock off the UI thread for at most 5 s; then every edit the file did not take
// is kept (as `LeaveOptions` says) and the window says so, the conversations and the window state are saved,
// and `then` runs. Without pending planner edits all of it happens before this returns; otherwise the
// windows stay drawn until their writers are done.
void leave_windows(platform::ui::App& app, RootView* running, const std::vector<platform::ui::Entity<RootView>>& views,
                   LeaveOptions options, std::function<void(platform::ui::App&, RootView* running)> then);

// Every way the program ends goes through here before the application quits: each open window's turns
// stop (`RootView::stop_every_turn`), `running` (the view whose update is running, or none) among them,
// and the shell commands they started end, waited for with a bound.
void end_every_turn(platform::ui::App& app, RootView* running);

// The last step of every way the program ends, once the application's loop is over: every process the
// program started and everything those started (a dev server a finished command left in the background,
// an MCP server's helpers, an orphan of a double fork or of `setsid`) is asked to end and killed after the
// grace a stopped command gets. Processes started to outlive the program are left alone.
void end_started_processes();

}  // namespace vantorel::shell
