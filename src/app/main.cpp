/*
 * Runs the program on a terminal machine with the command words, and turns an escaping exception
 * into one console line and status 1.
 */
#include <exception>
#include <string>
#include <vector>

#include "app/tal.h"
#include "pc/terminal/terminal.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Made outside the try, so that the handlers can still write to its console.
  auto machine = tal::pc::make_terminal_machine();
  auto t = std::make_unique<tal::Tal>(*machine);
  // The run has ended the full screen before an exception gets here.
  try {
    return tal::program_entry(*t, args);
  } catch (const tal::pc::TerminalUnusable& e) {
    machine->console_error(tal::error_text(e.why) + "\n");
  } catch (const std::exception& e) {
    machine->console_error(tal::error_text("internal error", e.what()) + "\n");
  } catch (...) {
    machine->console_error(tal::error_text("internal error") + "\n");
  }
  return 1;
}
