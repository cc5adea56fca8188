// The signals of the terminal machine. SIGTERM, SIGHUP and SIGINT ask the
// program to end (it saves as Q does); SIGWINCH tells of a resize; both wake
// the machine's blocking waits through a pipe. The crash signals, and every
// other signal that ends the process, bring the terminal back before the
// process dies. Signal handlers can only reach
// process-wide state, so this state exists once per process.
#pragma once

#include <termios.h>

#include <string_view>

namespace tal::pc::signals {

// Installs the handlers (once per process); ignores SIGPIPE.
void install();
// Read end of the wake pipe: readable once a signal has arrived.
int wake_fd();
// Empties the wake pipe.
void drain_wake();

bool terminate_requested();
// An end asked for from inside (the terminal hung up).
void request_terminate();
// True once after each resize signal.
bool take_resize();

// What the crash handlers write to the terminal and the modes they set back
// (on `in_fd`, none when -1) while the full screen is up.
void arm_restore(int out_fd, int in_fd, const termios& modes, std::string_view sequence);
void disarm_restore();

}  // namespace tal::pc::signals
