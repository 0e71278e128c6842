#pragma once
// The end of everything the program started: its children and whatever they started in turn, wherever
// it went (a new session, a double fork, a cleared environment), since the program is the receiver of its
// orphans (become_child_subreaper). Started as Lifetime::Independent, a process and what it starts are
// left alone: a browser opened for a link, the helper that restarts the program into a new version.

#include <chrono>

namespace platform::process {

// Ends every descendant of this program but the independent ones, giving each a chance to clean up: all
// of them are held still while each is asked to end with SIGTERM, then let go on; once all have gone
// (looked at every `poll`, with a fresh look for what was started meanwhile), or at the latest after
// `grace`, what is left is killed. Returns then; the ended orphans are reaped in the background.
void end_every_descendant(std::chrono::milliseconds grace,
                          std::chrono::milliseconds poll = std::chrono::milliseconds(20));

// The same without the grace, for a program that is dying of a fatal signal: every descendant but the
// independent ones is held still and killed at once. Safe to call in a signal handler: no allocation, no
// lock, only system calls. Meant for one call, the last thing a process does.
void kill_every_descendant_now();

}  // namespace platform::process
