#include "app/import.h"

#include <cerrno>
#include <cstring>
#include <span>

#include "app/options.h"
#include "app/tal.h"
#include "browser/review.h"
#include "register/file.h"
#include "register/store.h"
#include "statement/match.h"

namespace tal {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitStopped = 1;
constexpr int kExitCommandLine = 2;

constexpr std::string_view kImportUsage =
    "tal: use tal --import STATEMENT [--yes] [--csv-columns LIST] [--date-format ORDER] FILE";
constexpr std::string_view kNewYearUsage = "tal: use tal --new-year FILE";

int usage(Tal& t, std::string_view text) {
  show_startup_message(t, text);
  return kExitCommandLine;
}

std::span<const uint8_t> register_records(const Tal& t) {
  return {t.store.area.data() + t.store.first, static_cast<size_t>(t.store.end - t.store.first)};
}

// The statement file's bytes through the file service; the message when
// it cannot be read.
std::string read_statement_bytes(Tal& t, const std::string& path, std::string& bytes) {
  pc::Files& files = t.m.files();
  pc::FileHandle h = -1;
  if (int err = files.open(path, pc::FileAccess::read, h))
    return "tal: cannot open " + path + ": " + std::strerror(err);
  pc::FileInfo info;
  if (files.info(h, info) != 0 || info.kind != pc::FileKind::regular) {
    files.close(h);
    return "tal: " + path + ": not a regular file";
  }
  const int err = pc::read_all(files, h, bytes, kLargestStatementFile + 1);
  files.close(h);
  if (err != 0) return "tal: cannot read " + path + ": " + std::strerror(err);
  return {};
}

// The statement read, or the message that says why not (on standard
// error, "tal: " first). An import takes no statement without lines.
std::string read_statement_file(Tal& t) {
  ImportState& im = t.import;
  std::string bytes;
  if (std::string message = read_statement_bytes(t, im.statement_path, bytes); !message.empty())
    return message;
  StatementRead read = read_statement(bytes, im.statement_path, im.options);
  if (!read.statement) return "tal: " + read.error;
  if (read.statement->lines.empty())
    return "tal: " + im.statement_path + ": the statement holds no transactions";
  im.statement = std::move(read.statement);
  return {};
}

// The register named on the command line: its name checked; false after
// the message (exit 2).
bool name_register(Tal& t, const std::string& word) {
  gather_file_name(t.file, word);
  return check_file_name(t);
}

// The named register locked and read, as the start-up does, except that a
// missing register is refused; false after a message.
bool open_register(Tal& t) {
  if (!set_up_record_area(t)) {
    show_startup_message(t, kNoMemory);
    return false;
  }
  std::string message;
  RegisterProbe found = probe_register_file(t.m.files(), t.file, message);
  if (found == RegisterProbe::missing)
    message = "CHECK REGISTER FILE NOT FOUND: " + t.file.file_name;
  if (message.empty()) message = read_register_records(t.m.files(), t.file, t.store);
  if (!message.empty()) show_startup_message(t, message);
  return message.empty();
}

int run_import_yes(Tal& t, const std::vector<std::string>& rest) {
  if (rest.size() != 1) return usage(t, kImportUsage);
  if (!name_register(t, rest[0])) return kExitCommandLine;
  std::string message = read_statement_file(t);
  if (message.empty()) {
    if (std::string bad = unreadable_error(*t.import.statement, t.import.statement_path);
        !bad.empty())
      message = "tal: " + bad;
  }
  if (!message.empty()) {
    show_startup_message(t, message);
    return kExitStopped;
  }
  if (!open_register(t)) return kExitStopped;
  const Statement& statement = *t.import.statement;
  const std::vector<Proposal> proposals =
      match_statement(statement, register_records(t), register_year(t.file.year_text));
  ImportResult result = apply_import(register_records(t), statement, proposals);
  if (result.error.empty()) result.error = import_capacity_error(t, result.added);
  if (!result.error.empty()) {
    show_startup_message(t, "tal: " + t.file.file_name + ": " + result.error);
    return kExitStopped;
  }
  // An import that changes nothing leaves the register and its backup as
  // they are, so that running it again keeps the version before the first.
  if (result.matched > 0 || result.added > 0) {
    StoreState& s = t.store;
    std::copy(result.records.begin(), result.records.end(), s.area.begin() + s.first);
    s.end = static_cast<uint16_t>(s.first + result.records.size());
    if (!save_register_file(t)) {
      for (const std::string& e : t.app.deferred_errors) show_startup_message(t, e);
      return kExitStopped;
    }
  }
  t.m.console_out(summary_text(summarize_import(statement, proposals, result)));
  return kExitOk;
}

}  // namespace

std::optional<int> take_import_option(Tal& t, const std::vector<std::string>& args, size_t& i) {
  ImportState& im = t.import;
  const std::string& word = args[i];
  const OptionRow* o = find_option(word);
  const bool has_operand = o != nullptr && !o->operands.empty();
  // An operand is never an option word: "--import --yes" lacks its statement.
  if (o == nullptr || (has_operand && (i + 1 >= args.size() || is_option_word(args[i + 1]))))
    return usage(t, kImportUsage);
  const std::string operand = has_operand ? args[++i] : std::string();
  switch (o->id) {
    case OptionId::import:
      if (im.requested) return usage(t, "tal: --import is given twice");
      im.requested = true;
      im.statement_path = operand;
      return std::nullopt;
    case OptionId::yes:
      im.yes = true;
      break;
    case OptionId::csv_columns:
      if (auto columns = parse_csv_columns(operand)) {
        im.options.csv_columns = *columns;
      } else {
        return usage(t, "tal: --csv-columns " + operand +
                            ": use KEY=COLUMN,... with the keys date, amount, debit, credit, "
                            "name, memo, check");
      }
      break;
    case OptionId::date_format:
      if (auto order = parse_date_order(operand)) {
        im.options.date_order = *order;
      } else {
        return usage(t, "tal: --date-format " + operand + ": use ymd, mdy or dmy");
      }
      break;
    default:
      break;
  }
  im.options_given = true;
  return std::nullopt;
}

std::optional<int> finish_import_options(Tal& t, const std::vector<std::string>& rest) {
  const ImportState& im = t.import;
  if (!im.requested && im.options_given)
    return usage(t, "tal: --yes, --csv-columns and --date-format go with --import");
  if (!im.requested) return std::nullopt;
  if (im.yes) return run_import_yes(t, rest);
  return std::nullopt;
}

std::string import_capacity_error(const Tal& t, int adding) {
  const int count = record_count(t.store);
  if (count + adding <= t.store.capacity) return {};
  return "the " + std::to_string(adding) + " new records do not fit: the register holds " +
         std::to_string(count) + " of " + std::to_string(t.store.capacity) + " records";
}

bool prepare_import(Tal& t) {
  if (!t.import.requested) return true;
  if (std::string message = read_statement_file(t); !message.empty()) {
    show_startup_message(t, message);
    return false;
  }
  // A missing register cannot be imported into: no create question.
  pc::FileInfo info;
  int err = t.m.files().info(t.file.file_name, info);
  if (err == ENOENT || err == ENOTDIR) {
    show_startup_message(t, "CHECK REGISTER FILE NOT FOUND: " + t.file.file_name);
    return false;
  }
  return true;
}

void run_import_screens(Tal& t) {
  if (!t.import.requested || !t.import.statement) return;
  review_import(t, *t.import.statement, t.import.statement_path);
}

int run_new_year(Tal& t, const std::vector<std::string>& words) {
  if (words.size() != 1 || is_option_word(words[0])) return usage(t, kNewYearUsage);
  if (!name_register(t, words[0])) return kExitCommandLine;
  // The register locked as the start-up locks it: not while another tal
  // has it open.
  if (!open_register(t)) return kExitStopped;
  NewYear next = new_year_register(register_records(t), t.file.file_name, t.file.year_text);
  if (next.error.empty() && next.records > t.store.capacity)
    next.error = next.name + " would hold " + std::to_string(next.records) +
                 " records; a register holds " + std::to_string(t.store.capacity);
  if (!next.error.empty()) {
    show_startup_message(t, "tal: " + next.error);
    return kExitStopped;
  }
  // Written whole under a name no file has, never over one, and as
  // private as this year's register.
  pc::Files& files = t.m.files();
  pc::FileInfo info;
  const bool known = files.info(t.file.fd, info) == 0;
  pc::Replacement r;
  r.path = next.name;
  const size_t slash = next.name.rfind('/');
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  r.temp = next.name.substr(0, base) + "." + next.name.substr(base) + ".XXXXXX";
  r.keep_existing = true;
  r.prepare = [&](pc::FileHandle h) { return known ? files.set_mode(h, info.mode & 07777) : 0; };
  const std::string_view bytes(reinterpret_cast<const char*>(next.bytes.data()), next.bytes.size());
  if (int err = pc::replace_file(files, r, bytes);
      err != 0 && r.failed != pc::ReplaceStep::sync_folder) {
    show_startup_message(t, err == EEXIST && r.failed == pc::ReplaceStep::rename
                                ? "tal: " + next.name + " exists already; it is kept"
                                : "tal: cannot write " + next.name + ": " + std::strerror(err));
    return kExitStopped;
  }
  t.m.console_out(next.name + ": " + std::to_string(next.records) +
                  (next.records == 1 ? " record\n" : " records\n"));
  return kExitOk;
}

}  // namespace tal
