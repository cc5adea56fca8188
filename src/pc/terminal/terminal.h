// The terminal machine, the machine interface on a real terminal: ncursesw
// for the screen and keys, the monotonic clock, the speaker (pc/speaker), the
// printer of TAL_PRINTER (pc/printer), the POSIX file service (pc/files), the
// console on standard output and standard error. This folder is the only
// code that includes ncurses; it touches the terminal, the process's signals
// and the console, and the other devices only through their folders' headers.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "pc/machine.h"

namespace tal::pc {

struct TerminalOptions {
  // The console: standard input, output and error.
  int in_fd = 0;
  int out_fd = 1;
  int err_fd = 2;
  // The terminal of the full screen; -1: standard input and output when
  // both are terminals, else /dev/tty.
  int tty_in = -1;
  int tty_out = -1;
  std::string term;                    // terminal type; empty: $TERM
  std::optional<bool> utf8;            // unset: from the locale's code set
  bool no_color = false;               // NO_COLOR: the monochrome adapter
  std::string sound = "audio";         // TAL_SOUND: audio, bell or off
  std::optional<std::string> printer;  // unset: TAL_PRINTER, read at first use
  bool large_print = false;            // TAL_LARGE_PRINT: the driver is resident
};

// The options the environment gives (NO_COLOR, TAL_SOUND, TAL_LARGE_PRINT);
// sets the locale's character type from the environment as well.
TerminalOptions terminal_options_from_environment();

std::unique_ptr<Machine> make_terminal_machine();
std::unique_ptr<Machine> make_terminal_machine(const TerminalOptions& options);

}  // namespace tal::pc
