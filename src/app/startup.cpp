#include "app/startup.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/exit_status.h"
#include "app/import.h"
#include "app/options.h"
#include "app/statements.h"
#include "app/tal.h"
#include "app/user_files.h"
#include "register/file.h"
#include "report/report.h"

namespace tal {

namespace {

constexpr std::string_view kTitle = "The KESTREL CHECKBOOK Program";
constexpr std::string_view kLargePrintBanner = "LARGE PRINT OPTION";
constexpr uint16_t kBannerPause = 1500;  // delay units, about 1.65 seconds
constexpr std::string_view kCreateQuestion = "CREATE NEW CHECK REGISTER FILE (Y/N): ";
constexpr std::string_view kRestart = "\r\nRESTART WITH CORRECT FILE SPECIFICATION";
constexpr std::string_view kNeedsTerminal =
    " needs a terminal; tal --export and tal --help work without one";

// Exit statuses.

int centred(size_t length) {
  return length < static_cast<size_t>(pc::kCols) ? (pc::kCols - static_cast<int>(length)) / 2 : 0;
}

bool large_print_option(const Tal& t) {
  return param(t, kParamLargePrint) != 0;
}

std::string join(const std::vector<std::string>& args, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to; ++i) {
    if (i > from) s += ' ';
    s += args[i];
  }
  return s;
}

// Start-up up to the loaded register; the exit status when it stops.
std::optional<int> start_up(Tal& t, const std::vector<std::string>& args) {
  load_parameter_block(t);
  copy_parameter_block(t);
  // The commands that never show the screen ask nothing of the terminal.
  t.screen.segment = &t.m.video();
  std::vector<std::string> words;
  bool help = false;
  if (auto stop = take_options(t, args, words, help)) return stop;
  if (help) {
    t.m.console_out(options_help());
    return kExitOk;
  }
  select_screen(t);
  CommandLine line = split_command_line(words);
  t.app.command_tail = line.tail;
  t.app.parameter_display = line.tail.empty();
  gather_file_name(t.file, line.file_part);
  if (!line.parameters.empty() && !parse_parameters(t, line.parameters)) return kExitCommandLine;
  if (t.app.parameter_display) {
    show_parameter_display(t);
    return kExitOk;
  }
  if (large_print_option(t) && t.m.large_print_probe() == pc::kLargePrintSignature)
    t.app.driver_function = kDriverFunction;
  if (!check_file_name(t)) {
    explain_register_name(t);
    return kExitCommandLine;
  }
  if (!set_up_record_area(t)) {
    show_startup_message(t, kNoMemory);
    return kExitStopped;
  }
  if (!prepare_import(t) || !load_register_file(t) || !check_terminal(t)) return kExitStopped;
  // A bad schedule never stops the start: it is told after the full screen.
  for (std::string& p : read_schedules(t)) t.app.deferred_errors.push_back(std::move(p));
  return std::nullopt;
}

int shut_down(Tal& t) {
  // Quit without saving leaves the register, the backup and the settings
  // file as they were, and makes no sound.
  bool saved = t.app.discard || save_register_file(t);
  // The schedules go with the register's save, and only with it.
  if (!t.app.discard && saved) {
    if (std::string why = write_schedules(t); !why.empty())
      t.app.deferred_errors.push_back(std::move(why));
  }
  // The click ends the save of a run on the full screen; a command without
  // it (an import with --yes) saves in silence.
  if (!t.app.discard) click(t);
  clear_screen(t, 0x00, 0x07);
  set_cursor(t, {23, 0});
  if (t.app.driver_function != 0) {
    t.m.large_print_end();
    t.screen.segment = &t.m.video();
  }
  t.m.set_cursor_shape(t.screen.startup_shape);
  t.m.end_full_screen();
  auto& errors = t.app.deferred_errors;
  size_t told = errors.size();
  if (!t.app.discard && !write_parameter_block(t) && errors.size() == told)
    errors.push_back(error_text("settings not saved to " + t.params.settings_path));
  for (const std::string& e : errors) show_startup_message(t, e);
  for (const std::string& e : t.m.printer_failures()) show_startup_message(t, e);
  return saved ? kExitOk : kExitStopped;
}

std::string base_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The full story of a temporary file an interrupted save left, for
// standard error.
std::string interrupted_save_text(const std::string& path, const std::string& temp) {
  if (base_name(temp).starts_with("." + backup_name(base_name(path)) + "."))
    return error_text("an interrupted save of " + path + " left the file " + temp +
                      ", a copy of the register it made for the backup; it may be removed");
  return error_text(
      "an interrupted save of " + path + " left the file " + temp +
      "; it may hold the edits of that run: to recover them, end tal with F10 and rename it "
      "to " +
      path);
}

// Closes the register file on every way out of a run.
struct RegisterFileGuard {
  Tal& t;
  ~RegisterFileGuard() { release_register_file(t.m.files(), t.file); }
};

// The create question: one key, echoed; end of input counts as no.
bool confirm_create(Tal& t) {
  t.m.console_error(kCreateQuestion);
  int key = t.m.console_read_key_echo();
  if (key == 'y' || key == 'Y') {
    t.m.console_error("\n");
    return true;
  }
  show_startup_message(t, kRestart);
  return false;
}

}  // namespace

bool check_terminal(Tal& t) {
  if (t.m.terminal_present()) return true;
  show_startup_message(t, error_text(t.file.file_name + std::string(kNeedsTerminal)));
  return false;
}

void show_startup_message(Tal& t, std::string_view text) {
  t.m.console_error(text);
  t.m.console_error("\n");
}

bool check_file_name(Tal& t) {
  std::string message = tal::check_file_name(t.file);
  if (!message.empty()) show_startup_message(t, message);
  return message.empty();
}

bool load_register_file(Tal& t) {
  pc::Files& files = t.m.files();
  std::string message;
  RegisterProbe found = probe_register_file(files, t.file, message);
  if (found == RegisterProbe::missing) {
    if (!check_terminal(t) || !confirm_create(t)) return false;
    message = create_register_file(files, t.file);
  }
  if (message.empty()) message = read_register_records(files, t.file, t.store);
  if (!message.empty()) {
    show_startup_message(t, message);
    return false;
  }
  if (std::string told = read_statement_memory(t); !told.empty())
    t.app.deferred_errors.push_back(std::move(told));
  // Told inside the full screen, where it is seen, and again after it ends.
  t.app.interrupted_saves = interrupted_save_files(files, t.file.path);
  for (const std::string& temp : t.app.interrupted_saves)
    t.app.deferred_errors.push_back(interrupted_save_text(t.file.path, temp));
  return true;
}

void show_interrupted_save(Tal& t) {
  if (t.app.interrupted_saves.empty()) return;
  const std::string& temp = t.app.interrupted_saves.front();
  const std::string name = base_name(t.file.path);
  const bool backup = base_name(temp).starts_with("." + backup_name(name) + ".");
  // The longest form that fits the row.
  const std::string forms[] = {
      backup
          ? base_name(temp) + " is an interrupted save's copy of " + name + "; it may go"
          : base_name(temp) + " may hold the edits of an interrupted run: F10, rename it " + name,
      backup ? base_name(temp) + ": an interrupted save's copy; it may go"
             : base_name(temp) + " may hold an interrupted run's edits: F10, rename it " + name,
      backup ? base_name(temp) + ": an interrupted save's copy"
             : base_name(temp) + " may hold an interrupted run's edits",
  };
  std::string text = forms[std::size(forms) - 1];
  for (const std::string& form : forms) {
    if (form.size() > static_cast<size_t>(pc::kCols)) continue;
    text = form;
    break;
  }
  // The row-23 line that stands until the next key, as a printer's failure does.
  show_print_failure(t, text);
}

bool read_register_file(Tal& t) {
  std::string message = tal::read_register_file(t.m.files(), t.file, t.store);
  if (!message.empty()) show_startup_message(t, message);
  return message.empty();
}

std::string read_last_year(Tal& t, std::vector<uint8_t>& records) {
  const std::string name = last_year_name(t.file.file_name);
  std::string bytes;
  if (name.empty()) return {};
  // One record more than the capacity is told as too many records.
  if (int err = read_small_file(t.m.files(), name, bytes, kAreaSize))
    return error_text(name, small_file_reason(err) + "; read without it");
  if (std::string refused = register_records_of(bytes, kLargestCapacity, records); !refused.empty())
    return error_text(name, refused + "; read without it");
  return {};
}

std::optional<int> read_register_only(Tal& t, std::string_view name) {
  gather_file_name(t.file, name);
  if (!check_file_name(t)) return kExitCommandLine;
  if (!set_up_record_area(t)) {
    show_startup_message(t, kNoMemory);
    return kExitStopped;
  }
  if (!read_register_file(t)) return kExitStopped;
  release_register_file(t.m.files(), t.file);
  return std::nullopt;
}

bool save_register_file(Tal& t) {
  clear_screen(t, 0x00, 0x07);
  set_cursor(t, {23, 0});
  t.m.set_cursor_shape(t.screen.startup_shape);
  // A rescue file goes where the register is, else to the home folder, else
  // to the temporary folder.
  std::vector<std::string> rescue_folders;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != 0)
    rescue_folders.emplace_back(home);
  const char* tmp = std::getenv("TMPDIR");
  rescue_folders.emplace_back(tmp != nullptr && *tmp != 0 ? tmp : "/tmp");
  std::vector<std::string> reasons;
  const bool saved = tal::save_register_file(t.m.files(), t.file, t.store, reasons, rescue_folders);
  for (const std::string& r : reasons) t.app.deferred_errors.push_back(error_text(r));
  if (!saved) return false;
  // What the register's changes taught goes into the user's files now, and
  // the statements taken with them.
  write_pending_updates(t.m.files(), t.user_files, t.undo, t.app.deferred_errors);
  if (std::string told = save_statement_memory(t); !told.empty())
    t.app.deferred_errors.push_back(std::move(told));
  return true;
}

std::string error_text(std::string_view reason) {
  return "tal: " + std::string(reason);
}

std::string error_text(std::string_view path, std::string_view reason) {
  return error_text(std::string(path) + ": " + std::string(reason));
}

CommandLine split_command_line(const std::vector<std::string>& args) {
  // A "/" beginning an argument begins the parameters, except in a first
  // argument that holds a further "/": that is a path.
  size_t first_parameter = args.size();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.starts_with('/') && !(i == 0 && a.find('/', 1) != std::string::npos)) {
      first_parameter = i;
      break;
    }
  }
  return {join(args, 0, args.size()), join(args, 0, first_parameter),
          join(args, first_parameter, args.size())};
}

void draw_startup_screen(Tal& t) {
  clear_screen(t, 0x00, 0x0F);
  Pos title{1, centred(kTitle.size())};
  set_cursor(t, title);
  show_message(t, kTitle, false, 0, false);
  display_off(t);
  draw_frame(t, {4, 10}, 60, 3);   // the file name
  draw_frame(t, {8, 10}, 60, 3);   // the menu line
  draw_frame(t, {12, 10}, 60, 9);  // the record form
  display_on(t);
  put_text(t, t.file.gathered_name, {5, centred(t.file.gathered_name.size())});
  put_text(t, kStartupNotice, {23, 11});
  if (large_print_option(t)) {
    put_text(t, kLargePrintBanner, {16, 31});
    set_cursor(t, title);
    t.m.key_available();
    delay(t, kBannerPause);
  }
  set_cursor(t, {kMenuRow, kMenuCol});
  show_message(t, kMainMenuTitle, false, 2, true);
  draw_form_box(t);
  set_cursor(t, {kMenuRow, 19});
}

namespace {

// A run whose standard output could not be written is no success (a full
// disk); a reader that stopped reading (`| head`) is nothing to tell.
int told_output(Tal& t, int status) {
  const int err = t.m.console_out_error();
  if (err == 0 || err == EPIPE) return status;
  t.m.console_error(error_text("write error", std::strerror(err)) + "\n");
  return status == kExitOk ? kExitStopped : status;
}

int run_program(Tal& t, const std::vector<std::string>& args);

}  // namespace

int program_entry(Tal& t, const std::vector<std::string>& args) {
  return t.app.exit_status = told_output(t, run_program(t, args));
}

namespace {

int run_program(Tal& t, const std::vector<std::string>& args) {
  calibrate_delay(t);
  RegisterFileGuard guard{t};
  try {
    if (auto stop = start_up(t, args)) return t.app.exit_status = *stop;
  } catch (const pc::Terminated&) {
    // A signal before the register is in memory: nothing to save.
    return t.app.exit_status = kExitStopped;
  }
  try {
    if (t.app.driver_function != 0) {
      if (pc::ScreenBuffer* buffer = t.m.large_print_buffer()) t.screen.segment = buffer;
    }
    cursor_menu(t);
    t.m.begin_full_screen();
    draw_startup_screen(t);
    run_import_screens(t);
    main_menu(t);
  } catch (const pc::Terminated&) {
    // SIGHUP or SIGTERM: the register is saved as the quit command saves it.
    encode_empty_positions(t.store);
  } catch (...) {
    t.m.set_cursor_shape(t.screen.startup_shape);
    t.m.end_full_screen();
    throw;
  }
  t.app.quit = true;
  return t.app.exit_status = shut_down(t);
}

}  // namespace

}  // namespace tal
