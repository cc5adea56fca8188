/*
 * Sorts the words of the command line into options and the rest, and builds the help and version
 * texts. take_options walks the words once, looking each option up in the kOptions table, which
 * the help is also built from. A command such as the export takes over the words behind it and
 * ends the run with its status. The import's options instead gather in the program object during
 * the walk, and finish_import_options judges them once it is over. An empty result lets the
 * start-up go on.
 */
#include "app/options.h"

#include "app/exit_status.h"
#include "app/export.h"
#include "app/import.h"
#include "app/report_command.h"
#include "app/statements.h"
#include "app/tal.h"

namespace tal {

namespace {

constexpr std::string_view kUsage =
    "Usage: tal [FILE [SETTING]...]\n"
    "       tal OPTION...\n"
    "tal opens the check register FILE (one year, such as CHECKS.26) in the full\n"
    "screen. tal without arguments prints the parameter display: the command line\n"
    "formats and the value of every setting.\n"
    "\n"
    "Options:\n";

constexpr std::string_view kSettingsHeading =
    "\n"
    "Settings, after FILE (a changed value is kept by Q for later runs):\n";

struct SettingRow {
  std::string_view written;  // as the command line takes it
  std::string_view range;    // accepted values, empty for a choice
  std::string_view meaning;
};

// One row per setting, in the order of the parameter display.
constexpr std::array<SettingRow, 24> kSettings = {{
    {"/KC:n", "0 to 3", "upper case typed: 1 Payee/Note and Memo, 2 Category"},
    {"/TC:n", "0 to 3", "tones: 1 acknowledgement, 2 error and not found"},
    {"/M1 /M2", "", "the form shows the record after each command, or not"},
    {"/CF /SS", "", "listing on continuous forms, or single sheets"},
    {"/XM /IM", "", "the listing excludes or includes the Memo"},
    {"/PS:n", "10 to 127", "listing page size in lines"},
    {"/GP /DP", "", "moves on checks by line feeds, or in 1/48 inch"},
    {"/Y2 /Y4", "", "year on checks: two digits or four"},
    {"/VN:n", "-127 to 127", "vertical move before the check number"},
    {"/HN:n", "0 to 127", "column of the check number (0: not printed)"},
    {"/VY:n", "-127 to 127", "vertical move before the date"},
    {"/HY:n", "0 to 127", "column of the year (0: date not printed)"},
    {"/VP:n", "-127 to 127", "vertical move before the payee"},
    {"/HP:n", "0 to 127", "column of the payee (0: not printed)"},
    {"/VA:n", "-127 to 127", "vertical move before the amount in figures"},
    {"/HA:n", "0 to 127", "column of the amount in figures (0: not printed)"},
    {"/VD:n", "-127 to 127", "vertical move before the amount in words"},
    {"/HD:n", "0 to 127", "column of the amount in words (0: not printed)"},
    {"/VM:n", "-127 to 127", "vertical move before the memo"},
    {"/HM:n", "0 to 127", "column of the memo (0: not printed)"},
    {"/VX:n", "-127 to 127", "move after the memo to the next check (127: form feed)"},
    {"/LP:n", "0 to 1", "the large print display option"},
    {"/RC:n", "1 to 9999", "records the register holds (900 as delivered)"},
    {"/VC", "", "a block cursor in the menus, for this run only"},
}};

constexpr std::string_view kEnvironmentHeading = "\nEnvironment variables:\n";

struct VariableRow {
  std::string_view name;  // empty: the row goes on with the meaning above
  std::string_view meaning;
};

// One row per environment variable the program reads, in the help's order.
constexpr std::array<VariableRow, 11> kVariables = {{
    {"TAL_PRINTER", "the printer: a file or device (default tal.prn), |command,"},
    {"", "pdf:PATH, lp: or lp:QUEUE"},
    {"TAL_SOUND", "tones: audio (default), bell or off"},
    {"TAL_SETTINGS", "the settings file (default $XDG_CONFIG_HOME/tal/TAL.PAR)"},
    {"TAL_LARGE_PRINT", "any value but empty or 0: the large print driver is present"},
    {"NO_COLOR", "when set: the monochrome screen, without colours"},
    {"TAL_PAPER", "paper for PDF printing: Letter or A4"},
    {"TAL_PRINT_OFFSET", "X,Y: shift of PDF printing in 1/100 inch (default 25,25)"},
    {"XDG_CONFIG_HOME", "holds tal/categories and tal/payees (default ~/.config)"},
    {"XDG_DATA_HOME", "holds the learned tal/payees and tal/accounts (default"},
    {"", "~/.local/share)"},
}};

constexpr std::string_view kVersionTail =
    "Copyright (c) 2026 the tal authors\n"
    "MIT License: free to use, change and share; no warranty.\n";

// Fills with blanks up to the width and never cuts: a longer text comes back whole and would push
// its column to the right.
std::string padded(std::string s, size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

// options_help both measures and prints this text, so the column width fits what is printed.
std::string option_words(const OptionRow& o) {
  std::string s(o.name);
  if (!o.operands.empty()) s += ' ' + std::string(o.operands);
  return s;
}

void unknown_option(Tal& t, std::string_view word) {
  show_startup_message(
      t, error_text("unknown option " + std::string(word) + "; tal --help lists the options"));
}

// A command option after the import's: the run can do one or the other.
int other_command(Tal& t, std::string_view word) {
  show_startup_message(t, error_text(std::string(word) + " does not go with --import"));
  return kExitCommandLine;
}

}  // namespace

// Compares the whole word, case included. The test for an empty short name keeps an empty word
// from matching the rows that have none.
const OptionRow* find_option(std::string_view word) {
  for (const OptionRow& o : kOptions)
    if (word == o.name || (!o.short_name.empty() && word == o.short_name)) return &o;
  return nullptr;
}

// A lone "-" and a word such as "-5" are no options and stay plain words. "--" alone does pass
// here, so take_options has to test for it first.
bool is_option_word(std::string_view word) {
  if (word.size() < 2 || word[0] != '-') return false;
  char c = word[1];
  return c == '-' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Goes over the options twice: once for the widest entry, once to print. Rows that are not wired
// are left out of both, so that a hidden one cannot widen the column. With "--import STATEMENT
// FILE", 23 characters, as the widest, the entries are padded to 25.
std::string options_help() {
  size_t width = 0;
  for (const OptionRow& o : kOptions)
    if (o.wired) width = std::max(width, option_words(o).size());
  std::string text(kUsage);
  for (const OptionRow& o : kOptions) {
    if (!o.wired) continue;
    // Six characters either way, as in "  -h, ", so that the long names line up.
    std::string lead = o.short_name.empty() ? "      " : "  " + std::string(o.short_name) + ", ";
    text += lead + padded(option_words(o), width + 2) + std::string(o.meaning) + '\n';
  }
  text += kSettingsHeading;
  // The longest setting has 7 characters and the longest range 11, so widths of 9 and 13 leave at
  // least two blanks between columns.
  for (const SettingRow& s : kSettings)
    text += "  " + padded(std::string(s.written), 9) + padded(std::string(s.range), 13) +
            std::string(s.meaning) + '\n';
  text += kEnvironmentHeading;
  // An empty name still fills its 18 blanks, which puts a continued meaning under the one above.
  for (const VariableRow& v : kVariables)
    text += "  " + padded(std::string(v.name), 18) + std::string(v.meaning) + '\n';
  return text;
}

std::string version_text() {
  // TAL_VERSION has to be a macro for a string literal, since it is joined to its neighbours at
  // compile time.
  return "tal " TAL_VERSION "\n" + std::string(kVersionTail);
}

std::optional<int> take_options(Tal& t, const std::vector<std::string>& args,
                                std::vector<std::string>& rest, bool& help) {
  // Turns false at the first "--"; from then on each word goes to the rest, even one like "--yes"
  // or a second "--".
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options && a == "--") {
      options = false;
      continue;
    }
    if (!options || !is_option_word(a)) {
      rest.push_back(a);
      continue;
    }
    const OptionRow* o = find_option(a);
    // A row that is not wired gets the same answer as a word that is not in the table.
    if (o == nullptr || !o->wired) {
      unknown_option(t, a);
      return kExitCommandLine;
    }
    switch (o->id) {
      case OptionId::help:
        // Only noted, and the walk goes on: a wrong option further along still ends the run with
        // its own status, and a later --version prints the version instead.
        help = true;
        break;
      case OptionId::version:
        t.m.console_out(version_text());
        return kExitOk;
      case OptionId::exportation:
        // Sees only import options that stand before this word; later ones are handed to the
        // command among its words.
        if (t.import.requested || t.import.options_given) return other_command(t, a);
        // The words after it are its format and file.
        return run_export(t, std::vector<std::string>(args.begin() + i + 1, args.end()));
      case OptionId::import:
      case OptionId::yes:
      case OptionId::csv_columns:
      case OptionId::date_format:
      case OptionId::new_account:
        // Each with its operand, in any order before or after the register.
        if (auto stop = take_import_option(t, args, i)) return stop;
        break;
      case OptionId::new_year:
        if (t.import.requested || t.import.options_given) return other_command(t, a);
        // The word after it is the register.
        return run_new_year(t, std::vector<std::string>(args.begin() + i + 1, args.end()));
      case OptionId::report:
        if (t.import.requested || t.import.options_given) return other_command(t, a);
        // The words after it are its format, if any, and the file.
        return run_report(t, std::vector<std::string>(args.begin() + i + 1, args.end()));
      case OptionId::statements:
        if (t.import.requested || t.import.options_given) return other_command(t, a);
        // The words after it are its format, if any, and the file.
        return run_statements(t, std::vector<std::string>(args.begin() + i + 1, args.end()));
      case OptionId::ahead:
        if (t.import.requested || t.import.options_given) return other_command(t, a);
        // The words after it are its format and days, if any, and the file.
        return run_ahead(t, std::vector<std::string>(args.begin() + i + 1, args.end()));
    }
  }
  // Help goes before the import's final checks, so an incomplete import does not hide it and no
  // --yes run starts.
  if (help) return std::nullopt;
  // Has to wait for the end of the walk, because the register's name and further import options
  // may stand in any order.
  return finish_import_options(t, rest);
}

}  // namespace tal
