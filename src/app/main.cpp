#include <string>
#include <vector>

#include "app/tal.h"
#include "pc/terminal.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto machine = tal::pc::make_terminal_machine();
  auto t = std::make_unique<tal::Tal>(*machine);
  return tal::program_entry(*t, args);
}
