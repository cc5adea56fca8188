/*
 * Keeps reconciled statements beside the register, tells when a later change touches their
 * records, and lists them for the command line. The shared state is t.statements: reading fills
 * it, remembering a statement appends to it, and saving writes it out when something changed. Its
 * `standing` list is the baseline that the next command's result is compared with. The register
 * must be in the store before the memory is read, since the standing records are worked out from
 * both.
 */
#include "app/statements.h"

#include <cerrno>
#include <cstring>

#include "app/exit_status.h"
#include "app/startup.h"
#include "app/tal.h"
#include "app/user_files.h"
#include "browser/views.h"
#include "register/file.h"

namespace tal {

namespace {

constexpr std::string_view kUsage = "use tal --statements [csv] FILE";
constexpr std::string_view kSuffix = ".statements";
constexpr uint32_t kMemoryMode = 0600;
constexpr size_t kLargestMemory = 16u << 20;  // far beyond a year of statements

std::string register_path(const Tal& t) {
  return t.file.path.empty() ? t.file.file_name : t.file.path;
}

}  // namespace

std::string statement_memory_path(const std::string& register_path) {
  return register_path + std::string(kSuffix);
}

std::string read_statement_memory(Tal& t) {
  StatementMemoryState& m = t.statements;
  m = {};
  m.path = statement_memory_path(register_path(t));
  const std::string& path = m.path;
  std::string text;
  if (int err = read_small_file(t.m.files(), path, text, kLargestMemory)) {
    // `damaged` makes save_statement_memory return at once, so the file that failed to read is not
    // replaced by this run's shorter list.
    m.damaged = true;
    return error_text(path, (err == EINVAL ? std::string("not a regular file")
                                           : std::string(std::strerror(err))) +
                                "; the statements remembered are left out");
  }
  // A missing file ends here too, as read_small_file gives it as empty text: no message, and a
  // later save is not held back.
  if (text.empty()) return "";
  StatementMemoryRead read = parse_statement_memory(text);
  if (!read.problem.empty()) {
    m.damaged = true;
    return error_text(path,
                      read.problem + "; the statements remembered are left out, the file kept");
  }
  m.memory = std::move(read.memory);
  // Statements below this index came from the file, those from it on belong to this run; the save
  // checks only the latter against the register.
  m.read = m.memory.statements.size();
  m.standing = standing_records(register_records(t.store), m.memory);
  return "";
}

void remember_taken_statement(Tal& t, RememberedStatement statement) {
  StatementMemoryState& m = t.statements;
  m.memory.statements.push_back(std::move(statement));
  m.changed = true;
  // The baseline has to take in the new statement's records; against the old one, the next F4 or
  // F5 could read the larger count as records brought back.
  m.standing = standing_records(register_records(t.store), m.memory);
}

std::string save_statement_memory(Tal& t) {
  StatementMemoryState& m = t.statements;
  if (!m.changed || m.damaged) return "";
  // A copy is trimmed, so the session still holds a statement that is left out of the file.
  StatementMemory kept = m.memory;
  auto& list = kept.statements;
  // Runs from the back so that an erase does not shift entries still to be checked. With 3
  // statements read and 5 held, it looks at indexes 4 and 3, then stops.
  for (size_t i = list.size(); i-- > m.read;)
    if (!still_taken(list[i], register_records(t.store))) list.erase(list.begin() + i);
  if (m.path.empty()) m.path = statement_memory_path(register_path(t));
  const std::string& path = m.path;
  // Through the one writer of the user's files: under its lock, and never
  // over a file that is there but does not read.
  pc::FileUpdate u;
  u.path = path;
  u.limit = kLargestMemory;
  u.mode = kMemoryMode;
  const std::string text = format_statement_memory(kept);
  // The old contents are ignored: the memory in hand already is the whole new file.
  u.change = [&text](const std::optional<std::string>&) { return std::optional(text); };
  if (int err = pc::update_file(t.m.files(), u))
    return error_text("the statements are not remembered in " + path, small_file_reason(err));
  // Reached only on success; after a failure `changed` stays set, so another call tries again.
  m.changed = false;
  return "";
}

void tell_statement_change(Tal& t, bool quiet) {
  StatementMemoryState& m = t.statements;
  if (m.memory.statements.empty()) return;
  std::vector<uint64_t> now = standing_records(register_records(t.store), m.memory);
  const RememberedStatement* left = statement_left(m.standing, now, m.memory);
  const bool back = now.size() > m.standing.size();
  // Moved on for quiet commands as well, so that the next comparison starts from the register as
  // it now is and one change is not told twice.
  m.standing = std::move(now);
  // F4 that brings the record back takes the notice away.
  if (quiet && back) show_notice(t, Notice::main_menu);
  if (left == nullptr || quiet) return;
  t.browser.notice = "ON THE " + std::to_string(left->period.to.month) + "/" +
                     std::to_string(left->period.to.day) + " STATEMENT: F4 TAKES IT BACK";
  show_notice(t, Notice::main_menu);
}

std::string standing_notice(Tal& t, bool only_differs) {
  const StatementStanding s = last_standing(register_records(t.store), t.statements.memory);
  if (s.statement == nullptr) return "";
  const std::string day = std::to_string(s.statement->period.to.month) + "/" +
                          std::to_string(s.statement->period.to.day);
  // Changed records count even when the cents come to 0: difference 0 with 2 gone still goes on to
  // the DIFFERS form.
  if (s.difference == 0 && s.gone == 0)
    return only_differs ? "" : "AGREES WITH THE " + day + " STATEMENT";
  std::string text = "THE " + day + " STATEMENT DIFFERS BY " + cents_text(s.difference);
  if (s.gone > 0) text += ": " + std::to_string(s.gone) + " OF ITS RECORDS CHANGED";
  return text;
}

void reconcile_by_hand(Tal& t) {
  ReconcileOpening opening;
  if (const RememberedStatement* last = last_statement(t.statements.memory)) {
    const StatementDate& d = last->period.to;
    opening.last_statement = " Last statement " + std::to_string(d.month) + "/" +
                             std::to_string(d.day) + "/" + std::to_string(d.year);
    if (last->closing) opening.last_statement += ": closing balance " + cents_text(*last->closing);
    const StatementStanding now = last_standing(register_records(t.store), t.statements.memory);
    // The standing may belong to an older statement when the last one has no closing balance; its
    // difference is added only if it is for the statement named above.
    if (now.statement == last && (now.difference != 0 || now.gone > 0))
      opening.last_statement += "; it differs by " + cents_text(now.difference) + " now";
  }
  ReconcileTaken taken;
  if (reconcile(t, opening, &taken) != ReconcileEnd::kept || !taken.reconciled) return;
  const pc::Date today = t.m.today();
  RememberedStatement s;
  // A reconcile by hand has no period of its own, so both ends are today.
  s.period.from = s.period.to = {today.year, today.month, today.day};
  s.closing = parse_amount(taken.closing);
  s.lines = static_cast<int>(taken.marked.size());
  for (Position position : taken.marked)
    s.cleared.push_back(record_fingerprint(t.store.area.data() + position));
  remember_taken_statement(t, std::move(s));
}

int run_statements(Tal& t, const std::vector<std::string>& words) {
  // A lone word is the file, so `--statements csv` looks for a register named csv; with two words
  // the first must be csv.
  const bool csv = words.size() == 2 && words[0] == "csv";
  if (words.empty() || words.size() > 2 || (words.size() == 2 && !csv)) {
    show_startup_message(t, error_text(kUsage));
    return kExitCommandLine;
  }
  if (auto stop = read_register_only(t, words.back())) return *stop;
  // A memory that does not read is told without stopping the command: the listing goes on with an
  // empty memory.
  if (std::string told = read_statement_memory(t); !told.empty()) show_startup_message(t, told);
  const StatementMemory& memory = t.statements.memory;
  const std::string text = csv ? statements_csv(memory, register_records(t.store))
                               : statements_text(memory, register_records(t.store));
  // A reader that stopped reading (| head) is no failure.
  if (int err = t.m.console_export(text); err != 0 && err != EPIPE) {
    show_startup_message(t, error_text("cannot write the statements", std::strerror(err)));
    return kExitStopped;
  }
  return kExitOk;
}

}  // namespace tal
