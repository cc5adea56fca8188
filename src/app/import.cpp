#include "app/import.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "app/exit_status.h"
#include "app/options.h"
#include "app/payees.h"
#include "app/statements.h"
#include "app/tal.h"
#include "app/user_files.h"
#include "browser/review.h"
#include "browser/views.h"
#include "import/accounts.h"
#include "import/apply.h"
#include "import/match.h"
#include "import/memory.h"
#include "import/summary.h"
#include "register/file.h"
#include "register/store.h"
#include "report/report.h"

namespace tal {

namespace {

constexpr std::string_view kImportUsage =
    "use tal --import STATEMENT [--yes] [--csv-columns LIST] [--date-format ORDER] "
    "[--new-account] FILE";
constexpr std::string_view kAccountsTail = "/tal/accounts";
constexpr std::string_view kNewYearUsage = "use tal --new-year FILE";

int usage(Tal& t, std::string_view text) {
  show_startup_message(t, error_text(text));
  return kExitCommandLine;
}

// The statement file's bytes through the file service; the message when
// it cannot be read.
std::string read_statement_bytes(pc::Files& files, const std::string& path, std::string& bytes) {
  pc::FileHandle h = -1;
  if (int err = files.open(path, pc::FileAccess::read, h))
    return error_text("cannot open " + path, std::strerror(err));
  pc::FileInfo info;
  if (files.info(h, info) != 0 || info.kind != pc::FileKind::regular) {
    files.close(h);
    return error_text(path, "not a regular file");
  }
  // A file too large is refused before a byte of it is read; the rest is
  // read into room made once for it.
  if (info.size > kLargestStatementFile) {
    files.close(h);
    return error_text(path, "too large to be a bank statement");
  }
  bytes.reserve(info.size + pc::kReadPiece);
  const int err = pc::read_all(files, h, bytes, kLargestStatementFile + 1);
  files.close(h);
  if (err != 0) return error_text("cannot read " + path, std::strerror(err));
  return {};
}

// The statement read, or the message that says why not (on standard
// error). An import takes no statement without lines.
std::string read_statement_file(pc::Files& files, StatementParsers& parsers, ImportState& im) {
  std::string bytes;
  if (std::string message = read_statement_bytes(files, im.statement_path, bytes); !message.empty())
    return message;
  StatementRead read = read_statement(bytes, im.statement_path, parsers, im.options);
  if (!read.statement) return error_text(read.error);
  if (read.statement->lines.empty())
    return error_text(im.statement_path, "the statement holds no transactions");
  im.statement = std::move(read.statement);
  return {};
}

// The register named on the command line: its name checked; false after
// the message (exit 2).
bool name_register(Tal& t, const std::string& word) {
  gather_file_name(t.file, word);
  if (check_file_name(t)) return true;
  explain_register_name(t);
  return false;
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
  if (message.empty())
    if (std::string told = read_statement_memory(t); !told.empty()) show_startup_message(t, told);
  return message.empty();
}

// The named register read and locked without being opened for writing,
// for the commands that only read it (so that a register of mode 444
// serves); false after a message.
bool open_register_to_read(Tal& t) {
  if (!set_up_record_area(t)) {
    show_startup_message(t, kNoMemory);
    return false;
  }
  pc::Files& files = t.m.files();
  std::string message = read_register_file(files, t.file, t.store);
  if (message.empty() && files.lock(t.file.fd) == EWOULDBLOCK)
    message = "CHECK REGISTER FILE IS IN USE BY ANOTHER TAL: " + t.file.file_name;
  if (!message.empty()) show_startup_message(t, message);
  return message.empty();
}

// --- The accounts file -----------------------------------------------------

// $XDG_DATA_HOME/tal/accounts, else ~/.local/share/tal/accounts; empty
// without a home.
std::string accounts_file_path() {
  return data_file_path(kAccountsTail);
}

// The register as the accounts file names it: its real path.
std::string register_key(pc::Files& files, const RegisterFileState& file) {
  std::string real;
  return files.real_path(file.file_name, real) == 0 ? real : file.file_name;
}

// The accounts remembered (none when the file is missing); the reason
// when the file is there but cannot be read.
std::string read_accounts(pc::Files& files, std::vector<KnownAccount>& known) {
  known.clear();
  const std::string path = accounts_file_path();
  std::string text;
  if (int err = read_small_file(files, path, text, kLargestAccountsFile))
    return "the accounts file " + path + " cannot be read (" + small_file_reason(err) +
           "), so the statement's account cannot be checked";
  known = parse_accounts(text);
  return {};
}

// The register records replaced by an import's.
void put_records(StoreState& s, std::span<const uint8_t> records) {
  std::copy(records.begin(), records.end(), s.area.begin() + s.first);
  s.end = static_cast<Position>(s.first + records.size());
}

// A message of the import: on standard error now for --yes, after the
// full screen for the screen's import.
void tell(Tal& t, bool on_screen, std::string message) {
  if (on_screen)
    t.app.deferred_errors.push_back(std::move(message));
  else
    show_startup_message(t, message);
}

// A span of flags over a vector of bool, which has no contiguous storage.
struct Flags {
  explicit Flags(const std::vector<bool>& v) : flags(new bool[v.size() + 1]), size(v.size()) {
    std::copy(v.begin(), v.end(), flags.get());
  }
  std::span<const bool> span() const { return {flags.get(), size}; }
  std::unique_ptr<bool[]> flags;
  size_t size;
};

// The reconcile screen on the records the import took, its closing balance
// the statement's; the import and the reconcile are one undo step.
void reconcile_import(Tal& t, const Statement& statement, std::span<const Proposal> proposals,
                      const std::vector<bool>& taken, const ImportResult& result,
                      int64_t later_cleared) {
  StoreState& s = t.store;
  const std::vector<uint8_t> before(register_records(s).begin(), register_records(s).end());
  const auto old_end = static_cast<Position>(s.first + before.size());
  auto matched = [&](size_t i) { return taken[i] && marks_record(proposals[i].kind); };
  ReconcileOpening opening;
  if (statement.closing_balance) opening.closing = cents_text(*statement.closing_balance);
  opening.later_cleared = later_cleared;
  for (size_t i = 0; i < proposals.size(); ++i)
    if (matched(i))
      opening.proposed.push_back(
          static_cast<Position>(s.first + proposals[i].record * kRecordSize));
  for (int k = 0; k < result.added; ++k)
    opening.proposed.push_back(static_cast<Position>(old_end + k * kRecordSize));
  undo_begin(t.undo, s);
  put_records(s, result.records);
  // What the import teaches waits for the save, and is saved with it
  // whichever way the reconcile ends (a signal too).
  remember_statement_account(t, statement);
  learn_line_payees(t, statement, proposals, taken);
  // The reconcile screen marks the records it is given as it opens, so
  // that its own ESCAPE puts back their marks of before the import.
  for (size_t i = 0; i < proposals.size(); ++i) {
    if (!matched(i)) continue;
    const size_t mark = static_cast<size_t>(proposals[i].record) * kRecordSize + kMark.offset;
    s.area[s.first + mark] = before[mark];
  }
  ReconcileEnd end = ReconcileEnd::left;
  try {
    end = reconcile(t, opening);
  } catch (...) {
    // A signal saves the register with the import as it was taken.
    put_records(s, result.records);
    throw;
  }
  if (end != ReconcileEnd::kept) {
    // Left unreconciled: the import stays as the review took it.
    put_records(s, result.records);
    t.browser.notice = kImportedNotice;
  }
  undo_commit(t.undo, s);
}

// The statement against the register as of its period: `before` the
// register's records before the import, `after` those after it, and the
// statement as it is remembered once taken.
struct StatementReckoning {
  StatementCheck check;
  RememberedStatement remembered;
  int64_t later_cleared = 0;  // cleared by statements of a later period
};

StatementReckoning reckon_statement(const StatementMemory& memory, const Statement& statement,
                                    std::span<const Proposal> proposals,
                                    std::span<const bool> taken, std::span<const uint8_t> before,
                                    std::span<const uint8_t> after,
                                    const std::optional<int64_t>& cleared_before) {
  StatementReckoning r;
  r.remembered = remember_statement(statement, proposals, taken, before, after);
  StatementMemory with = memory;
  with.statements.push_back(r.remembered);
  const StatementPeriod& period = r.remembered.period;
  r.check.end = std::to_string(period.to.month) + "/" + std::to_string(period.to.day);
  r.check.cleared_as_of = cleared_as_of(after, with, date_key(period.to));
  r.later_cleared = cleared_balance_cents(after) - r.check.cleared_as_of;
  r.check.cleared_before = cleared_before;
  return r;
}

// The command that takes a statement's lines of last year: the import
// into last year's register.
std::string last_year_fix(const Tal& t) {
  return "tal --import " + t.import.statement_path + " " + last_year_name(t.file.file_name) +
         " takes them";
}

// The register's cleared balance before the statement, when the statement
// gives its beginning balance to compare it with.
std::optional<int64_t> register_before(const StatementMemory& memory, const Statement& statement,
                                       std::span<const Proposal> proposals,
                                       std::span<const uint8_t> records) {
  const std::optional<StatementPeriod> period = statement_period(statement);
  if (!statement.beginning_balance || !period) return std::nullopt;
  return cleared_before(records, memory, *period, proposals);
}

// The import, for --yes and for the screen alike: the statement matched
// with the register, the payees proposed, [the review], the records
// applied, [the reconcile and its undo step], the payees learned, the
// account remembered and (for --yes) the register saved. Returns the exit
// status of --yes; on the screen, the import ends in the main menu.
int import_statement(Tal& t, bool on_screen) {
  const Statement& statement = *t.import.statement;
  const std::string refusal = account_refusal(t, statement);
  if (!on_screen && !refusal.empty()) {
    show_startup_message(t, error_text(t.import.statement_path, refusal));
    return kExitStopped;
  }
  const int year = register_year(t.file.year_text);
  const std::vector<Proposal> proposals =
      match_statement(statement, register_records(t.store), year);
  const std::string warning =
      no_match_warning(statement, proposals, register_records(t.store), year);
  PayeeMemoryRead memory = read_payee_memory(t);
  for (std::string& p : memory.problems) tell(t, on_screen, std::move(p));
  const LinePayees payees = propose_line_payees(memory.memory, statement, proposals);
  // --yes takes every proposal but a close match, and nothing of a
  // statement that agrees with nothing in the register: that is left for
  // the user to look at.
  ReviewDecision choice;
  if (!warning.empty()) choice.taken.assign(proposals.size(), false);
  const std::optional<int64_t> before_cleared =
      register_before(t.statements.memory, statement, proposals, register_records(t.store));
  std::optional<ReviewScreen> review;
  if (on_screen) {
    ReviewOffer offer{statement, t.import.statement_path, proposals, payees, warning, refusal};
    if (before_cleared && *before_cleared != *statement.beginning_balance)
      offer.beginning = std::make_pair(*statement.beginning_balance, *before_cleared);
    review.emplace(t, offer);
  }
  ImportResult result;
  // The proposals as the user left them: lines matched by hand, possible
  // matches made new.
  std::vector<Proposal> decided = proposals;
  for (;;) {
    if (review) {
      std::optional<ReviewDecision> d = review->decide();
      if (!d) return kExitOk;
      choice = std::move(*d);
      if (!choice.proposals.empty()) decided = choice.proposals;
    }
    const Flags taken(choice.taken);
    result = apply_import(register_records(t.store),
                          with_line_payees(statement, payees, choice.bank_text), decided,
                          taken.span(), t.store.capacity);
    if (result.error.empty()) break;
    if (!review) {
      show_startup_message(t, error_text(t.file.file_name, result.error));
      return kExitStopped;
    }
    review->refuse(result.error);
  }
  const std::vector<uint8_t> before(register_records(t.store).begin(),
                                    register_records(t.store).end());
  const Flags taken(choice.taken);
  StatementReckoning reckoning =
      reckon_statement(t.statements.memory, statement, decided, taken.span(), before,
                       result.records, before_cleared);
  if (review) {
    review->close();
    reconcile_import(t, statement, decided, choice.taken, result, reckoning.later_cleared);
    // Remembered with the marks as the reconcile left them.
    remember_taken_statement(
        t, remember_statement(statement, decided, taken.span(), before, register_records(t.store)));
    return kExitOk;
  }
  remember_taken_statement(t, std::move(reckoning.remembered));
  // An import that changes nothing leaves the register and its backup as
  // they are, so that running it again keeps the version before the first.
  if (result.matched > 0 || result.added > 0) {
    put_records(t.store, result.records);
  }
  learn_line_payees(t, statement, decided, choice.taken);
  remember_statement_account(t, statement);
  // The learned pairs and the account go with the register's save (or on
  // their own when the register is left as it was).
  if (result.matched > 0 || result.added > 0) {
    if (!save_register_file(t)) {
      for (const std::string& e : t.app.deferred_errors) show_startup_message(t, e);
      return kExitStopped;
    }
  } else {
    write_pending_updates(t.m.files(), t.user_files, t.undo, t.app.deferred_errors);
    if (std::string e = save_statement_memory(t); !e.empty()) t.app.deferred_errors.push_back(e);
  }
  for (const std::string& e : t.app.deferred_errors) show_startup_message(t, e);
  reckoning.check.year = year;
  reckoning.check.last_year_fix = last_year_fix(t);
  const ImportSummary summary =
      summarize_import(statement, proposals, result, payees, reckoning.check);
  t.m.console_out(summary_text(summary));
  if (!statement.warning.empty())
    show_startup_message(t, error_text(t.import.statement_path, statement.warning));
  // Lines of one FITID that differ are each taken, and left for the user to look at.
  return statement.warning.empty() ? yes_exit_status(summary) : kExitLeft;
}

int run_import_yes(Tal& t, const std::vector<std::string>& rest) {
  if (rest.size() != 1) return usage(t, kImportUsage);
  if (!name_register(t, rest[0])) return kExitCommandLine;
  std::string message = read_statement_file(t.m.files(), t.m.statement_parsers(), t.import);
  if (message.empty()) {
    if (std::string bad = unreadable_error(*t.import.statement, t.import.statement_path);
        !bad.empty())
      message = error_text(bad);
  }
  if (!message.empty()) {
    show_startup_message(t, message);
    return kExitStopped;
  }
  if (!open_register(t)) return kExitStopped;
  return import_statement(t, false);
}

}  // namespace

void remember_statement_account(Tal& t, const Statement& statement) {
  const KnownAccount account{register_key(t.m.files(), t.file), statement.account.bank_id,
                             statement.account.account_id};
  if (account.account_id.empty()) return;  // QIF, CSV: no account named
  const std::string path = accounts_file_path();
  if (!writable_account(account)) {
    // A line of the file could not hold it and read back the same.
    t.app.deferred_errors.push_back(
        error_text("the account is not remembered: its texts or the register's path hold a "
                   "control character"));
    return;
  }
  if (path.empty()) {
    t.app.deferred_errors.push_back(error_text("the account is not remembered: no home folder"));
    return;
  }
  PendingUpdate u;
  u.not_done = "the account is not remembered in ";
  u.update.path = path;
  u.update.limit = kLargestAccountsFile;
  // The file as it is at the save: other registers' ties stay.
  u.update.change = [account, renew = t.import.new_account](
                        const std::optional<std::string>& current) -> std::optional<std::string> {
    const std::vector<KnownAccount> known = parse_accounts(current.value_or(""));
    const std::optional<KnownAccount> found = find_account(known, account.path);
    if (found == account || (found && !renew)) return std::nullopt;
    return format_accounts(remember_account(known, account));
  };
  u.undo_step = undo_step_serial(t.undo);
  t.user_files.pending.push_back(std::move(u));
}

std::string account_refusal(pc::Files& files, const RegisterFileState& file, const ImportState& im,
                            const Statement& statement) {
  if (im.new_account || statement.account.account_id.empty()) return {};
  std::vector<KnownAccount> known;
  if (std::string why = read_accounts(files, known); !why.empty()) return why;
  return other_account_error(statement, find_account(known, register_key(files, file)),
                             file.file_name);
}

std::string account_refusal(Tal& t, const Statement& statement) {
  return account_refusal(t.m.files(), t.file, t.import, statement);
}

int yes_exit_status(const ImportSummary& summary) {
  return summary.unsettled.empty() ? kExitOk : kExitLeft;
}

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
      if (im.requested) return usage(t, "--import is given twice");
      im.requested = true;
      im.statement_path = operand;
      return std::nullopt;
    case OptionId::yes:
      im.yes = true;
      break;
    case OptionId::new_account:
      im.new_account = true;
      break;
    case OptionId::csv_columns:
      if (auto columns = parse_csv_columns(operand)) {
        im.options.csv_columns = *columns;
      } else {
        return usage(t, "--csv-columns " + operand +
                            ": use KEY=COLUMN,... with the keys date, amount, debit, credit, "
                            "name, memo, check, sign");
      }
      break;
    case OptionId::date_format:
      if (auto order = parse_date_order(operand)) {
        im.options.date_order = *order;
      } else {
        return usage(t, "--date-format " + operand + ": use ymd, mdy or dmy");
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
    return usage(t, "--yes, --csv-columns, --date-format and --new-account go with --import");
  if (!im.requested) return std::nullopt;
  if (im.yes) return run_import_yes(t, rest);
  // The screen's import needs its register too, not the parameter display.
  if (split_command_line(rest).file_part.empty()) return usage(t, kImportUsage);
  return std::nullopt;
}

bool prepare_import(Tal& t) {
  if (!t.import.requested) return true;
  if (std::string message = read_statement_file(t.m.files(), t.m.statement_parsers(), t.import);
      !message.empty()) {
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
  import_statement(t, true);
}

void explain_register_name(Tal& t) {
  if (!t.import.requested) return;
  show_startup_message(
      t, error_text(t.file.file_name + " is not a check register: FILE names the register, such as "
                                       "CHECKS.26, after the statement"));
}

int run_new_year(Tal& t, const std::vector<std::string>& words) {
  if (words.size() != 1 || is_option_word(words[0])) return usage(t, kNewYearUsage);
  if (!name_register(t, words[0])) return kExitCommandLine;
  // The register locked as the start-up locks it (not while another tal
  // has it open), but opened only for reading.
  if (!open_register_to_read(t)) return kExitStopped;
  NewYear next = new_year_register(register_records(t.store), t.file.file_name, t.file.year_text);
  if (next.error.empty() && next.records > t.store.capacity)
    next.error = next.name + " would hold " + std::to_string(next.records) +
                 " records; a register holds " + std::to_string(t.store.capacity);
  if (!next.error.empty()) {
    show_startup_message(t, error_text(next.error));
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
  // A register this user cannot write (mode 444) still gives one that he can.
  r.prepare = [&](pc::FileHandle h) {
    return known ? files.set_mode(h, (info.mode & 07777) | 0600) : 0;
  };
  const std::string_view bytes(reinterpret_cast<const char*>(next.bytes.data()), next.bytes.size());
  if (int err = pc::replace_file(files, r, bytes);
      err != 0 && r.failed != pc::ReplaceStep::sync_folder) {
    show_startup_message(t, err == EEXIST && r.failed == pc::ReplaceStep::rename
                                ? error_text(next.name + " exists already; it is kept")
                                : error_text("cannot write " + next.name, std::strerror(err)));
    return kExitStopped;
  }
  t.m.console_out(next.name + ": " + std::to_string(next.records) +
                  (next.records == 1 ? " record\n" : " records\n"));
  // Made before December's statement is in, next year's register carries
  // what that statement would have cleared.
  if (std::string told = read_statement_memory(t); !told.empty()) show_startup_message(t, told);
  const std::string gaps = year_end_gaps(register_records(t.store), t.statements.memory,
                                         register_year(t.file.year_text));
  if (!gaps.empty() && !t.statements.damaged)
    show_startup_message(
        t, error_text(t.file.file_name, "the year's last statement is not in yet (" + gaps + "): " +
                                            next.name + " carries those records as they are"));
  return kExitOk;
}

}  // namespace tal
