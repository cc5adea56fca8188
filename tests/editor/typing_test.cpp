// What typing saves and what a refused key says: the words on row 23, the
// flash with the sound off, the tones as they were; fields the program
// filled, Ctrl-U, and TAB's completion across the year.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/rig.h"

namespace tal {
namespace {

using test::rec;
using test::Rig;

constexpr pc::Tone kErrorTone{.divisor = 2415, .frequency = 494, .units = 50};
constexpr int kRow23 = 23;
constexpr uint16_t kCtrlU = 0x1615;

struct Typing : ::testing::Test {
  Rig rig;
  Tal& t = *rig.t;
  // Row 23 at each key wait, from column 11.
  std::vector<std::string> said;

  Typing() {
    select_screen(t);
    draw_form_box(t);
    t.file.year_text = "2026";
  }
  void edit(int k, std::string_view keys) {
    rig.go_to(k);
    rig.m.type(keys);
    run();
  }
  void run() {
    rig.m.on_key_wait = [this](pc::HeadlessMachine& m) {
      std::string row = m.row_text(kRow23, 11, 69);
      row.erase(row.find_last_not_of(std::string("\0 ", 2)) + 1);
      said.push_back(row);
    };
    edit_record(t);
    rig.m.on_key_wait = nullptr;
    EXPECT_TRUE(rig.m.keys.empty()) << "keys left over";
    rig.m.keys.clear();
  }
  int error_tones() const {
    int n = 0;
    for (const pc::Tone& tone : rig.m.tones) n += tone == kErrorTone;
    return n;
  }
};

std::string field(const Rig& rig, int k, Field f) {
  return rig.record(k).substr(f.offset, f.width);
}

// Each refused key of each field: its words stand on row 23 at the next key
// wait, one error tone sounds, and the key after it puts the notice back.
TEST_F(Typing, EveryRefusedKeySaysWhyOnRow23UntilTheNextKey) {
  const struct Case {
    const char* what;
    std::string record;
    std::string keys;  // the last one is refused
    std::string words;
    std::string then = "\x1b";
  } cases[] = {
      {"number: a letter", rec(""), "x", "ONLY DIGITS, TAB, D, - OR +"},
      {"number: a sixth digit", rec(""), "123456", "NUMBER IS FULL"},
      {"number: backspace on nothing", rec(""), "\b", "NOTHING TO ERASE"},
      {"number: backspace in DEP", rec("DEP"), "\b", "DEP, DM AND CM ARE ERASED WHOLE: CTRL-U"},
      {"month: a letter", rec("1"), "\rx", "ONLY DIGITS, TAB OR C"},
      {"month: a third digit", rec("1"), "\r123", "MONTH IS FULL"},
      {"month: no such month", rec("1"), "\r13\r", "NO SUCH MONTH", "\b\b\x1b"},
      {"day: no such day", rec("1", "2"), "\r\r30\r", "NO SUCH DAY IN THAT MONTH", "\b\b\x1b"},
      {"payee: a brace", rec("1"), "\r\r\r{", "NOT A CHARACTER THIS FIELD TAKES"},
      {"payee full", rec("1"), "\r\r\r" + std::string(28, 'a'), "PAYEE IS FULL"},
      {"note full", rec("DEP"), "\r\r\r" + std::string(28, 'a'), "NOTE IS FULL"},
      {"payee: TAB finds none", rec("1"), "\r\r\rPug\t", "NO PAYEE BEGINS WITH PUG"},
      {"category: TAB before T", rec("1"), "\r\r\r\r\t", "NO CATEGORY LISTED YET: T LISTS THEM"},
      {"amount: a letter", rec("1"), "\r\r\r\r\rx", "ONLY DIGITS AND ONE POINT"},
      {"amount: a second point", rec("1"), "\r\r\r\r\r1..", "ONLY DIGITS AND ONE POINT"},
      {"amount: a third decimal", rec("1"), "\r\r\r\r\r1.005", "ONLY TWO DIGITS AFTER THE POINT"},
      {"amount: a leading zero", rec("1"), "\r\r\r\r\r0", "BELOW ONE BEGINS WITH THE POINT"},
      {"amount full", rec("1"), "\r\r\r\r\r12345678901", "AMOUNT IS FULL"},
      {"amount: minus", rec("1"), "\r\r\r\r\r-",
       "NO MINUS: MONEY IN IS A DEP OR CM, MONEY OUT A CHECK OR DM"},
      {"memo full", rec("1"), "\r\r\r\r\r\r" + std::string(18, 'm'), "MEMO IS FULL"},
      {"mark: a letter", rec("1", "", "", "", "", "", "", "P"), "\r\r\r\r\r\r\rx",
       "ONLY ENTER, ESCAPE OR E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.m.tones.clear();
    said.clear();
    rig.load({c.record});
    edit(1, c.keys + c.then);
    const size_t after = c.keys.size();  // the wait after the refused key
    ASSERT_GT(said.size(), after);
    EXPECT_EQ(said[after], c.words);
    EXPECT_EQ(error_tones(), 1);
    EXPECT_EQ(rig.m.flashes, 0);  // the tone is heard
    // Before the refused key row 23 held the editor's notice; the next key put it back.
    EXPECT_NE(said[after - 1], c.words);
    EXPECT_NE(said[after + 1], c.words);
    EXPECT_EQ(rig.row(kRow23).find(c.words), std::string::npos);
    EXPECT_NE(rig.row(kRow23).find("ESCAPE"), std::string::npos);
  }
}

// With the sound off the screen flashes for each refused key; the tones
// asked of the speaker are the same as with the sound on.
TEST_F(Typing, WithTheSoundOffARefusalAlsoFlashes) {
  const struct Case {
    const char* what;
    bool sound_on;
    uint8_t tone_setting;
    int flashes;
  } cases[] = {
      {"sound on", true, 3, 0},
      {"sound off", false, 3, 2},
      {"error tones off (/TC:1)", true, 1, 2},
  };
  std::vector<pc::Tone> heard;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.m.tones.clear();
    rig.m.flashes = 0;
    rig.m.sound_on = c.sound_on;
    t.params.working[kParamTone] = c.tone_setting;
    rig.load({rec("")});
    edit(1, "xy1\x1b");
    EXPECT_EQ(rig.m.flashes, c.flashes);
    EXPECT_EQ(field(rig, 1, kNumber), "1~~~~");
    if (c.tone_setting == 3) {
      if (heard.empty()) heard = rig.m.tones;
      EXPECT_EQ(rig.m.tones, heard);
      EXPECT_EQ(error_tones(), 2);
    }
  }
}

}  // namespace
}  // namespace tal
namespace tal {
namespace {

// A field TAB filled from the payee's record: the first character typed
// replaces it whole, ENTER keeps it, BACKSPACE edits it, a refused key
// leaves it filled; a field the user typed is typed on.
TEST_F(Typing, AFieldTheProgramFilledIsReplacedByTyping) {
  const struct Case {
    const char* what;
    std::string keys;  // from the Payee field of the new check
    std::string category, amount;
  } cases[] = {
      {"a new amount", "El\t\r\r156.02\x1b", "UTL", "156.02~~~~"},
      {"ENTER keeps both", "El\t\r\r\x1b", "UTL", "142.37~~~~"},
      {"BACKSPACE edits", "El\t\r\r\b\b99\x1b", "UTL", "142.99~~~~"},
      {"a new category", "El\t\rhse\r\x1b", "hse", "142.37~~~~"},
      {"a refused minus, then digits", "El\t\r\r-5\x1b", "UTL", "5.00~~~~~~"},
      {"a point first", "El\t\r\r.5\x1b", "UTL", ".50~~~~~~~"},
      {"Ctrl-U empties it", "El\t\r\r\x15\x1b", "UTL", "~~~~~~~~~~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.load({rec("100", "1", "5", "Electric Co", "UTL", "142.37"), rec("101", "2", "5")});
    rig.go_to(2);
    rig.m.type("\r\r\r");
    for (char k : c.keys) {
      if (k == '\x15')
        rig.m.key(kCtrlU);
      else
        rig.m.type(std::string(1, k));
    }
    run();
    EXPECT_EQ(field(rig, 2, kPayee).substr(0, 11), "Electric Co");
    EXPECT_EQ(field(rig, 2, kCategory), c.category);
    EXPECT_EQ(field(rig, 2, kAmount), c.amount);
  }
}

TEST_F(Typing, WhatTheUserTypedIsTypedOn) {
  rig.load({rec("")});
  // Around every field back to the Payee, then one more letter.
  edit(1, "7\r\r\rAbc\r\r12\r\r\r\r\rd\x1b");
  EXPECT_EQ(field(rig, 1, kPayee).substr(0, 5), "Abcd~");
  EXPECT_EQ(field(rig, 1, kAmount), "12.00~~~~~");
}

// Ctrl-U empties the field the cursor is in, whatever it holds.
TEST_F(Typing, CtrlUEmptiesTheField) {
  const struct Case {
    const char* what;
    std::string record;
    std::string before;  // the keys to the field
    std::string after;   // typed after Ctrl-U
    Field f;
    std::string saved;
  } cases[] = {
      {"a bank's payee", rec("DM", "3", "1", "POS PURCHASE 0442 SUPERMKT"), "\r\r\r", "Grocer",
       kPayee, "Grocer~~~~~~~~~~~~~~~~~~~~~"},
      {"DEP in Number", rec("DEP"), "", "12", kNumber, "12~~~"},
      {"an amount", rec("1", "", "", "", "", "45.20"), "\r\r\r\r\r", "1.5", kAmount, "1.50~~~~~~"},
      {"the memo", rec("1", "", "", "", "", "", "Old memo"), "\r\r\r\r\r\r", "", kMemo,
       std::string(17, '~')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.m.tones.clear();
    rig.load({c.record});
    rig.go_to(1);
    rig.m.type(c.before);
    rig.m.key(kCtrlU);
    rig.m.type(c.after + "\x1b");
    run();
    EXPECT_EQ(field(rig, 1, c.f), c.saved);
    EXPECT_EQ(error_tones(), 0);
  }
}

// TAB in Payee/Note: this register's payees, then last year's beside it
// that this one does not have, then what was typed.
TEST_F(Typing, TabCompletesFromLastYearsRegisterToo) {
  t.file.file_name = "CHECKS.26";
  rig.m.disk->put("/work/CHECKS.25", rec("1201", "12", "1", "Rent Co", "RNT", "900.00") +
                                         rec("1202", "12", "3", "Renfrew Farm", "FOD", "31.50") +
                                         rec("1203", "12", "9", "Water Dept", "UTL", "20.00"));
  const struct Case {
    const char* what;
    std::vector<std::string> records;  // the new check is the last
    std::string keys;
    std::string payee, category, amount;
  } cases[] = {
      {"January's first check",
       {rec("1204", "1", "2")},
       "Wat\t\x1b",
       "Water Dept",
       "UTL",
       "20.00~~~~~"},
      {"this year's first",
       {rec("1204", "1", "2", "Rent Co", "RNT", "950.00"), rec("1205", "2")},
       "ren\t\x1b",
       "Rent Co",
       "RNT",
       "950.00~~~~"},
      {"then last year's",
       {rec("1204", "1", "2", "Rent Co", "RNT", "950.00"), rec("1205", "2")},
       "ren\t\t\x1b",
       "Renfrew Farm",
       "FOD",
       "31.50~~~~~"},
      {"then what was typed",
       {rec("1204", "1", "2", "Rent Co", "RNT", "950.00"), rec("1205", "2")},
       "ren\t\t\t\x1b",
       "ren",
       "~~~",
       "~~~~~~~~~~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.editor.last_year.reset();
    rig.load(c.records);
    edit(static_cast<int>(c.records.size()), "\r\r\r" + c.keys);
    const int k = static_cast<int>(c.records.size());
    std::string payee = c.payee;
    payee.resize(kPayee.width, '~');
    EXPECT_EQ(field(rig, k, kPayee), payee);
    EXPECT_EQ(field(rig, k, kCategory), c.category);
    EXPECT_EQ(field(rig, k, kAmount), c.amount);
  }
}

}  // namespace
}  // namespace tal
