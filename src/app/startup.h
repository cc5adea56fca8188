// Program entry, start-up and shutdown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tal {

struct Tal;

struct AppState {
  std::string command_tail;     // the arguments joined by single blanks
  bool parameter_display = false;
  std::string gathered_name;    // upper case, blanks removed: shown and printed
  std::string file_name;        // as typed, blanks removed: opened and saved
  std::string year_text = "1989";
  uint8_t driver_function = 0;  // D1h while the large print driver is used
  bool quit = false;            // the main menu ended by Q
  int exit_status = 0;
  std::vector<std::string> deferred_errors;  // told on stderr after the full screen
};

// Runs the whole program on the given machine; returns the exit status.
int program_entry(Tal& t, const std::vector<std::string>& args);

}  // namespace tal
