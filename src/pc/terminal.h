// The terminal machine: ncursesw for the screen and keys, the monotonic
// clock, the speaker through SDL2 audio, the printer of TAL_PRINTER, the
// console on standard output and standard error.
#pragma once

#include <memory>

#include "pc/machine.h"

namespace tal::pc {

std::unique_ptr<Machine> make_terminal_machine();

}  // namespace tal::pc
