// The user's files beside the register (the accounts, the learned pairs,
// the settings, the schedules, the statement memory) under faults and kills: every writer goes
// through the one update, so at every failed call and every cut the file holds what it held or what
// it is to hold, an unreadable file is never replaced, and the leftovers of a cut replacement go at
// the next write.
#include <gtest/gtest.h>

#include <functional>

#include "app/ahead_command.h"
#include "app/payees.h"
#include "app/statements.h"
#include "app/tal.h"
#include "support/memory_disk.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;

const std::string kStarbucks = rec("DM", "1", "6", "Starbucks", "FUD", "4.50");

// One writer: its file (under the test's folder), what it holds before,
// how a run changes it, and what it holds after.
struct Writer {
  const char* name;
  std::string file;
  std::string before;
  std::function<void(Tal&)> change;  // queues or makes the change
  std::string after;
};

class UserFiles : public test::MemoryDiskTest {
 protected:
  void SetUp() override {
    MemoryDiskTest::SetUp();
    keep("XDG_DATA_HOME", path("data"));
    keep("TAL_SETTINGS", path("config/TAL.PAR"));
    write("CHECKS.26", kStarbucks);
  }

  std::vector<Writer> writers() const {
    Statement ofx;
    ofx.format = StatementFormat::ofx2;
    ofx.account = {"CHECKING", "121000248", "4417803321"};
    Statement csv;
    StatementLine coffee;
    coffee.name = "STARBUCKS #1234 SEATTLE WA";
    csv.lines = {coffee};
    ParameterBlock changed = delivered_parameter_block();
    changed[kParamHN] = 105;
    const std::string block = "{ZUN}" + std::string(changed.begin(), changed.end());
    const std::string schedules = "monthly 1 | check | Riverside Mortgage | MTG | 1250.00\n";
    StatementMemory memory;
    RememberedStatement october;
    october.closing = 135000;
    october.lines = 3;
    october.cleared = {1, 2};
    memory.statements = {october};
    return {
        {"accounts", "data/tal/accounts", "1\t2\t/x/OTHER.26\n",
         [ofx](Tal& t) { remember_statement_account(t, ofx); },
         "1\t2\t/x/OTHER.26\n121000248\t4417803321\t" + path("CHECKS.26") + "\n"},
        {"learned pairs", "data/tal/payees", "NETFLIX = Netflix ; ENT\n",
         [csv](Tal& t) {
           t.store.end = static_cast<uint16_t>(t.store.first + kRecordSize);
           std::copy(kStarbucks.begin(), kStarbucks.begin() + kRecordSize,
                     t.store.area.begin() + t.store.first);
           const Proposal match{ProposalKind::match, 0};
           learn_line_payees(t, csv, std::span<const Proposal>(&match, 1));
         },
         "# tal: bank texts of imports (- money out, + money in) and the payees they are = "
         "PAYEE ; CATEGORY\nNETFLIX = Netflix ; ENT\n- STARBUCKS = Starbucks ; FUD\n"},
        {"settings", "config/TAL.PAR", "{ZUN}" + std::string(80, '\0'),
         [changed](Tal& t) {
           load_parameter_block(t);
           t.params.stored = {};
           t.params.working = changed;
           t.params.settings_has_marker = true;
         },
         block},
        {"schedules", "CHECKS.schedules", "monthly 1 | check | Old | MTG | 1.00\n",
         [this, schedules](Tal& t) {
           t.ahead.path = path("CHECKS.schedules");
           t.ahead.readable = true;
           t.ahead.changed = true;
           t.ahead.book = parse_schedule_book(schedules);
         },
         schedule_book_text(parse_schedule_book(schedules))},
        {"statement memory", "CHECKS.26.statements", format_statement_memory({}),
         [this, memory](Tal& t) {
           t.statements.path = path("CHECKS.26.statements");
           t.statements.memory = memory;
           t.statements.read = memory.statements.size();  // none dropped as taken back
           t.statements.changed = true;
         },
         format_statement_memory(memory)},
    };
  }

  // A run that makes the writer's change and saves; false when the save
  // told of a failure. The faults count the calls of the save.
  bool run(const Writer& w, std::optional<uint64_t> fail_at = {},
           std::optional<uint64_t> stop_at = {}) {
    Rig rig{disk_};
    Tal& t = *rig.t;
    gather_file_name(t.file, "CHECKS.26");
    set_up_record_area(t);
    w.change(t);
    disk_->calls = 0;
    disk_->fail_at = fail_at;
    disk_->stop_at = stop_at;
    return save_all(t).empty();
  }

  // The writes of the save after the register's; what they told.
  static std::vector<std::string> save_all(Tal& t) {
    std::vector<std::string>& errors = t.app.deferred_errors;
    write_pending_updates(t.m.files(), t.user_files, t.undo, errors);
    if (!write_parameter_block(t) && errors.empty()) errors.push_back("settings");
    if (std::string why = write_schedules(t); !why.empty()) errors.push_back(why);
    if (std::string why = save_statement_memory(t); !why.empty()) errors.push_back(why);
    return errors;
  }

  // Files in the writer's folder that a replacement left.
  std::vector<std::string> leftovers(const Writer& w) const {
    std::vector<std::string> out;
    const std::string file = path(w.file);
    const std::string base = file.substr(file.rfind('/') + 1);
    for (const std::string& n : disk_->names(pc::folder_of(file)))
      if (pc::is_update_temp(n, base)) out.push_back(n);
    return out;
  }

  uint64_t calls_of(const Writer& w) {
    write(w.file, w.before);
    EXPECT_TRUE(run(w)) << w.name;
    EXPECT_EQ(read(w.file), w.after) << w.name;
    return disk_->calls;
  }
};

// Every call of each writer fails in turn: the file holds the old or the
// new contents, the failure is told unless the new file stands, nothing
// is left open or behind.
TEST_F(UserFiles, EachCallThatFailsLeavesTheFileWhole) {
  for (const Writer& w : writers()) {
    const uint64_t n = calls_of(w);
    ASSERT_GT(n, 5u) << w.name;
    for (uint64_t at = 1; at <= n; ++at) {
      SCOPED_TRACE(std::string(w.name) + ", call " + std::to_string(at));
      write(w.file, w.before);
      const bool ok = run(w, at);
      disk_->fail_at.reset();
      const std::string now = read(w.file).value_or("(none)");
      EXPECT_TRUE(now == w.before || now == w.after) << now;
      if (now == w.before) {
        EXPECT_FALSE(ok);
      }
      EXPECT_EQ(disk_->open_count(), 0u);
      EXPECT_TRUE(leftovers(w).empty());
    }
  }
}

// The program is killed before each call in turn: the file is whole at
// every cut, and the next run writes it and removes what the cut left.
TEST_F(UserFiles, AKillBeforeAnyCallLeavesTheFileWholeAndTheNextRunTidies) {
  for (const Writer& w : writers()) {
    const uint64_t n = calls_of(w);
    for (uint64_t at = 1; at <= n; ++at) {
      SCOPED_TRACE(std::string(w.name) + ", killed at call " + std::to_string(at));
      write(w.file, w.before);
      bool killed = false;
      try {
        run(w, {}, at);
      } catch (const pc::FilesStopped&) {
        killed = true;
      }
      disk_->stop_at.reset();
      disk_->close_all();
      EXPECT_TRUE(killed);
      const std::string now = read(w.file).value_or("(none)");
      EXPECT_TRUE(now == w.before || now == w.after) << now;
      write(w.file, w.before);
      EXPECT_TRUE(run(w));
      EXPECT_EQ(read(w.file), w.after);
      EXPECT_TRUE(leftovers(w).empty());
    }
  }
}

// A file that is there but cannot be read (a run under sudo left it) is
// told and kept as it is.
TEST_F(UserFiles, AnUnreadableFileIsToldAndNeverReplaced) {
  for (const Writer& w : writers()) {
    if (std::string(w.name) == "settings") continue;  // told at the start, tested there
    SCOPED_TRACE(w.name);
    write(w.file, w.before);
    disk_->change_mode(path(w.file), 0);
    Rig rig{disk_};
    Tal& t = *rig.t;
    gather_file_name(t.file, "CHECKS.26");
    set_up_record_area(t);
    w.change(t);
    const std::vector<std::string> told = save_all(t);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].ends_with(path(w.file) + ": Permission denied")) << told[0];
    disk_->change_mode(path(w.file), 0600);
    EXPECT_EQ(read(w.file), w.before);
  }
}

}  // namespace
}  // namespace tal
