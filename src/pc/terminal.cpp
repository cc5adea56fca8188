// Placeholder until the terminal machine is written.
#include "pc/terminal.h"

#include "pc/headless.h"

namespace tal::pc {

std::unique_ptr<Machine> make_terminal_machine() { return std::make_unique<HeadlessMachine>(); }

}  // namespace tal::pc
