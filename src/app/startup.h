// Program entry, start-up and shutdown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tal {

struct Tal;

struct AppState {
  std::string command_tail;  // the arguments joined by single blanks
  bool parameter_display = false;
  uint8_t driver_function = 0;  // D1h while the large print driver is used
  bool quit = false;            // the main menu ended by Q
  bool discard = false;         // ended by F10 and Y: nothing is written
  int exit_status = 0;
  std::vector<std::string> deferred_errors;  // told on stderr after the full screen
  // The temporary files interrupted saves left beside the register: the
  // first is told on row 23 as the main menu begins.
  std::vector<std::string> interrupted_saves;
};

inline constexpr uint8_t kDriverFunction = 0xD1;

// The notice on row 23 of the start-up screen: the main menu's keys beyond
// its help entries.
inline constexpr std::string_view kStartupNotice =
    "F1 keys  F2 list  F3 reconcile  F4 undo  F5 redo  F6 report  F10 quit";

// Runs the whole program on the given machine; returns the exit status.
int program_entry(Tal& t, const std::vector<std::string>& args);

// The file name and the parameter text (from the "/" that begins the
// parameters) of a command line.
struct CommandLine {
  std::string tail;        // all arguments joined by single blanks
  std::string file_part;   // the arguments before the parameters, joined
  std::string parameters;  // from the first parameter on, joined
};
CommandLine split_command_line(const std::vector<std::string>& args);

// Draws the start-up screen that stays as the frame of the main screen.
void draw_startup_screen(Tal& t);
// Tells on row 23, until the next key, of a temporary file an interrupted
// save left: what it may hold and how to recover it. Nothing when none.
void show_interrupted_save(Tal& t);

inline constexpr std::string_view kNoMemory = "INSUFFICIENT MEMORY (RAM)";

// Without a terminal a run could only write its screen into a file and save
// on end of input: it stops, once the register has been read (or before it
// is created), and nothing is written. False when it stops.
bool check_terminal(Tal& t);

// A start-up message on standard error, followed by a newline.
void show_startup_message(Tal& t, std::string_view text);
// A reason as tal tells it on standard error: "tal: PATH: reason", or
// "tal: reason" without a path. The model rooms return the reason alone.
std::string error_text(std::string_view reason);
std::string error_text(std::string_view path, std::string_view reason);

// Opens, locks and reads the register into the record area, asking the
// create question for a file that is not there; false after a message.
bool load_register_file(Tal& t);
// Opens the register read-only and reads it; false after a message.
bool read_register_file(Tal& t);
// Last year's register beside this one, read as the register is read
// (only read, never locked), as record bytes (FFh for "~"); none when it
// is missing. The problem to tell when it cannot be read, else empty.
std::string read_last_year(Tal& t, std::vector<uint8_t>& records);
// For a command that only reads the register: names it, checks the name,
// reads it read-only and closes it. The exit status when that stops after a
// message: 2 for the name, 1 when it cannot be read.
std::optional<int> read_register_only(Tal& t, std::string_view name);
// Writes the register back at the end of the run, on the cleared screen;
// false when it could not be put in place (the reasons wait in the
// deferred errors).
bool save_register_file(Tal& t);
// The register file's name checked; false after a message.
bool check_file_name(Tal& t);

}  // namespace tal
