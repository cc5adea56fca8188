// The record capacity: /RC on the command line, kept in the parameter
// block's two capacity bytes; shown by F and by the parameter display when
// it is not 900; a register of 9,999 records read, edited and saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup.h"
#include "pc/keymap.h"
#include "import/apply.h"
#include "support/memory_disk.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;

int stored_capacity(const Tal& t) {
  return param_word(t, kParamCapacity);
}

TEST(RecordCapacity, SlashRCTakesOneToNineThousandNineHundredNinetyNine) {
  const struct Case {
    const char* tail;
    int capacity;         // the block's afterwards; 900 when refused
    const char* message;  // refused: stderr
  } cases[] = {
      {"/RC:2000", 2000, nullptr},
      {"/rc:9999", 9999, nullptr},
      {"/RC:1", 1, nullptr},
      {"/RC:128", 128, nullptr},  // past the other settings' 127
      {"/RC:0", 900, "INVALID OPTION \"/RC:0\"\ntal: /RC takes a value from 1 to 9999\n"},
      {"/RC:10000", 900, "INVALID OPTION \"/RC:10000\"\ntal: /RC takes a value from 1 to 9999\n"},
      {"/RC", 900, "INVALID OPTION \"/RC\"\ntal: /RC takes a value from 1 to 9999\n"},
      // The other settings keep their range.
      {"/PS:2000", 900, "INVALID OPTION \"/PS:2000\"\ntal: /PS takes a value from 10 to 127\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    Rig rig;
    const bool ok = parse_parameters(*rig.t, c.tail);
    EXPECT_EQ(ok, c.message == nullptr);
    EXPECT_EQ(rig.m.stderr_text, c.message ? c.message : "");
    EXPECT_EQ(stored_capacity(*rig.t), c.capacity);
    EXPECT_EQ(value_out_of_range(rig.t->params.working), "");
  }
}

// The delivered display stays as it is at 900; any other capacity has a row
// of its own below it.
TEST(RecordCapacity, TheParameterDisplayShowsItOnlyWhenItIsNot900) {
  auto display = [](const char* tail) {
    Rig rig;
    select_screen(*rig.t);
    if (*tail) parse_parameters(*rig.t, tail);
    show_parameter_display(*rig.t);
    return rig.m.stdout_text;
  };
  const std::string delivered = display("");
  EXPECT_EQ(delivered.find("capacity"), std::string::npos);
  EXPECT_EQ(display("/RC:900"), delivered);
  const std::string wider = display("/RC:2000");
  EXPECT_NE(wider.find("\n    Current record capacity:  /RC:2000\n"), std::string::npos);
  // The rows of the design are untouched, the closing text included.
  const std::string rows = "NO LARGE PRINT DISPLAY OPTION\n";
  const size_t design = delivered.find(rows) + rows.size();
  EXPECT_EQ(wider.substr(0, design), delivered.substr(0, design));
  EXPECT_TRUE(wider.ends_with("TAL PARAMETER DISPLAY\n"));
}

// F names the capacity in force; the register may fill it and no more.
TEST(RecordCapacity, FAndInsertFollowTheCapacity) {
  const struct Case {
    int capacity;
    int records;
    std::string said;  // F's status row, trimmed
  } cases[] = {
      {900, 900, "900 of 900 records have been used"},
      {2000, 1500, "1500 of 2000 records have been used"},
      {9999, 9999, "9999 of 9999 records have been used"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    Rig rig;
    Tal& t = *rig.t;
    select_screen(t);
    draw_form_box(t);
    t.params.working[kParamCapacity] = static_cast<uint8_t>(c.capacity & 0xFF);
    t.params.working[kParamCapacity + 1] = static_cast<uint8_t>(c.capacity >> 8);
    ASSERT_TRUE(set_up_record_area(t));
    rig.load(std::vector<std::string>(c.records, rec("DM", "1", "1", "Fee", "", "1.00")));
    rig.go_to(c.records);  // the last, past 65,535 bytes into the area at 9,999
    rig.m.key(pc::key_value_for('f'));
    rig.m.key(pc::kKeyInsert);
    rig.m.type("5\x1b");
    std::string status;
    int waits = 0;
    rig.m.on_key_wait = [&](pc::HeadlessMachine& m) {
      if (++waits == 2) status = m.row_text(kStatusRow);
    };
    test::run_menu(rig);
    status.erase(0, status.find_first_not_of(std::string("\0 ", 2)));
    status.erase(status.find_last_not_of(std::string("\0 ", 2)) + 1);
    EXPECT_NE(status.find(c.said), std::string::npos) << status;
    const bool full = c.records == c.capacity;
    EXPECT_EQ(record_count(t.store), full ? c.records : c.records + 1);
    EXPECT_EQ(rig.record(c.records)[0], 'D');
  }
}

TEST(RecordCapacity, AnImportThatDoesNotFitNamesTheSettingThatMakesRoom) {
  const struct Case {
    int records, adding, capacity;
    std::string error;
  } cases[] = {
      {899, 1, 900, ""},
      {899, 51, 900, "the 51 new records do not fit (899 of 900 used); /RC:950 makes room"},
      {1990, 10, 2000, ""},
      {1999, 2, 2000, "the 2 new records do not fit (1999 of 2000 used); /RC:2001 makes room"},
      {9990, 20, 9999,
       "the 20 new records do not fit (9990 of 9999 used); a register holds at most 9999"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(capacity_error(c.records, c.adding, c.capacity), c.error) << c.records;
}

class CapacityFile : public test::MemoryDiskTest {};

// A register of 9,999 records is read only with /RC to hold it, kept in
// the settings file for the runs after, and saved whole.
TEST_F(CapacityFile, ARegisterOfNineThousandNineHundredNinetyNineRecords) {
  std::string file;
  for (int i = 0; i < 9999; ++i) file += rec("DM", "1", "1", "Card", "", "1.00");
  write("CHECKS.26", file);
  Rig refused{disk_};
  refused.m.type("Q");
  EXPECT_NE(program_entry(*refused.t, {"CHECKS.26"}), 0);
  EXPECT_NE(refused.m.stderr_text.find("MORE THAN 900 RECORDS"), std::string::npos)
      << refused.m.stderr_text;

  Rig wide{disk_};
  wide.m.key(pc::kKeyEnd);
  wide.m.key(pc::kKeyDelete);
  wide.m.type("y");
  wide.m.type("Q");
  EXPECT_EQ(program_entry(*wide.t, {"CHECKS.26", "/RC:9999"}), 0) << wide.m.stderr_text;
  EXPECT_EQ(read("CHECKS.26").value_or("").size(), 9998u * kRecordSize);

  // The setting stays for the next run.
  Rig again{disk_};
  again.m.type("Q");
  EXPECT_EQ(program_entry(*again.t, {"CHECKS.26"}), 0) << again.m.stderr_text;
  EXPECT_EQ(again.t->store.capacity, 9999);
}

}  // namespace
}  // namespace tal
