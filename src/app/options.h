// The program's own options (the words that begin with "-" and a letter,
// or "--"), the help text that lists them with the settings, and the
// version text. Program tier: the dispatch runs the commands the options
// name.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tal {

struct Tal;

enum class OptionId : uint8_t {
  help,
  version,
  exportation,
  import,
  yes,
  csv_columns,
  date_format,
  new_year,
  report,
  new_account,
  ahead,
};

struct OptionRow {
  OptionId id;
  std::string_view name;        // "--help"
  std::string_view short_name;  // "-h", or empty
  std::string_view operands;    // what follows it, as the help shows it
  std::string_view meaning;     // one line
  bool wired;                   // recognised by the dispatch and listed by --help
};

// One row per option. A row that is not wired is not yet carried out by a
// command: it is neither recognised nor listed until its command takes it.
// The import's options take their operands in any order before or after
// the register: tal --import STATEMENT [--yes] [--csv-columns LIST]
// [--date-format ORDER] [--new-account] FILE.
inline constexpr std::array<OptionRow, 11> kOptions = {{
    {OptionId::exportation, "--export", "", "FORMAT FILE",
     "write FILE as csv or journal on standard output", true},
    {OptionId::import, "--import", "", "STATEMENT FILE",
     "reconcile FILE with a statement: OFX, QIF or CSV", true},
    {OptionId::yes, "--yes", "", "", "with --import: take every proposal and save", true},
    {OptionId::csv_columns, "--csv-columns", "", "LIST",
     "with --import: name the CSV columns (date=N,...)", true},
    {OptionId::date_format, "--date-format", "", "ORDER", "with --import: dates as ymd, mdy or dmy",
     true},
    {OptionId::new_account, "--new-account", "", "",
     "with --import: take the statement's new account", true},
    {OptionId::new_year, "--new-year", "", "FILE", "start next year's register from FILE", true},
    {OptionId::report, "--report", "", "[csv] FILE",
     "print the year report of FILE as text, or as csv", true},
    {OptionId::ahead, "--ahead", "", "[csv] [N] FILE",
     "print N days (14) ahead of FILE; exit 4 if low", true},
    {OptionId::help, "--help", "-h", "", "print this help, the settings, the environment", true},
    {OptionId::version, "--version", "-V", "", "print the version and the licence", true},
}};

// The option a word names, wired or not; nothing for any other word.
const OptionRow* find_option(std::string_view word);

// A word that the command line takes for an option: "-" and a letter, or
// "--" and more.
bool is_option_word(std::string_view word);

// What -h and --help print: the usage, one line for each wired option, one
// for each setting and one for each environment variable.
std::string options_help();

// What -V and --version print.
std::string version_text();

// Takes the options out of the arguments; the other words go to `rest` in
// order ("--" alone ends the options). Returns the exit status when the run
// ends here (a command ran, or the command line is wrong); `help` is set
// for -h and --help.
std::optional<int> take_options(Tal& t, const std::vector<std::string>& args,
                                std::vector<std::string>& rest, bool& help);

}  // namespace tal
