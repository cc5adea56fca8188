/*
 * Checks the register that new_year_register builds for the next year: a cleared balance brought
 * forward as its first record, followed by the records not yet cleared, redated to 1/1. Results
 * are compared as raw bytes in file form, and the balances are also read off the screen before and
 * after, so that the carry is held to what the program itself shows. Registers move between file
 * form and memory form on the way, and new_year_register takes the memory form but returns the
 * file form.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/browser.h"
#include "report/report.h"
#include "support/statements.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::file_bytes;
using test::rec;
using test::records_of;
using test::Rig;

// The file's records in memory form, as the loader puts them in the area.
std::vector<uint8_t> memory_form(const std::string& file) {
  std::vector<uint8_t> r(file.begin(), file.end());
  // Only the byte that marks an empty position changes. The size and the offsets stay as they are,
  // so the result can still be walked in steps of kRecordSize.
  for (uint8_t& b : r)
    if (b == kFileEmpty) b = kEmpty;
  return r;
}

// What B and C at the last record show for a register of these records:
// the amount at the end of the message on the form's status row.
struct Shown {
  std::string b;
  std::string c;
};

std::string shown_amount(Rig& rig, Balance kind) {
  show_balance(*rig.t, kind);
  const std::string row = rig.row(16);
  const std::string before = kind == Balance::statement ? " should be " : " balance is ";
  const size_t at = row.find(before);
  // When the phrase is missing, the whole row comes back in parentheses, so that a failed
  // comparison prints what the screen did say.
  if (at == std::string::npos) return "(" + row + ")";
  const size_t start = at + before.size();
  // The amount runs to the next blank. If none follows, the length is far too large and substr
  // stops at the end of the row.
  return row.substr(start, row.find(' ', start) - start);
}

Shown shown(const std::vector<uint8_t>& records) {
  std::vector<std::string> texts;
  for (size_t p = 0; p < records.size(); p += kRecordSize) {
    // The rig takes records as text with '~' for an empty position, so this undoes memory_form for
    // each record.
    std::string r(records.begin() + p, records.begin() + p + kRecordSize);
    for (char& c : r)
      if (static_cast<uint8_t>(c) == kEmpty) c = '~';
    texts.push_back(r);
  }
  Rig rig;
  select_screen(*rig.t);
  rig.load(texts);
  // The balances are those at the current record, so the last record has to be current for them to
  // cover the whole register.
  rig.go_to(static_cast<int>(texts.size()));
  Shown r;
  r.b = shown_amount(rig, Balance::statement);
  r.c = shown_amount(rig, Balance::checkbook);
  return r;
}

TEST(NewYear, TheNextName) {
  // The two digits after the last point count up and wrap from 99 to 00. A point in a folder's
  // name is left alone, and a name without two digits at its end gives an empty string.
  EXPECT_EQ(next_year_name("CHECKS.26"), "CHECKS.27");
  EXPECT_EQ(next_year_name("CHECKS.99"), "CHECKS.00");
  EXPECT_EQ(next_year_name("/home/ann/DATA.V1/CHECKS.09"), "/home/ann/DATA.V1/CHECKS.10");
  EXPECT_EQ(next_year_name(".49"), ".50");
  EXPECT_EQ(next_year_name("CHECKS"), "");
  EXPECT_EQ(next_year_name("CHECKS.2A"), "");
}

// A check without an amount is void and never carried; a check with one,
// and a memo without one, are.
TEST(NewYear, AVoidCheckStaysBehind) {
  const std::string kept_check = rec("101", "12", "20", "Power Co", "UTL", "40.00");
  const std::string kept_memo = rec("", "12", "21", "Note to self", "", "", "call bank");
  const std::string file = rec("102", "12", "21", "Oak Grove", "SCH") + kept_check +
                           rec("103", "12", "22", "VOID", "", "", "Spoiled form", "W") + kept_memo;
  const NewYear y = new_year_register(memory_form(file), "CHECKS.26", "2026");
  ASSERT_EQ(y.error, "");
  // Two of the four records are checks without an amount, so two are carried, and the balance
  // forward record makes three.
  EXPECT_EQ(y.records, 3);
  const std::string bytes(y.bytes.begin(), y.bytes.end());
  EXPECT_NE(bytes.find("Power Co"), std::string::npos);
  EXPECT_NE(bytes.find("Note to self"), std::string::npos);
  EXPECT_EQ(bytes.find("Oak Grove"), std::string::npos);
  EXPECT_EQ(bytes.find("Spoiled"), std::string::npos);
}

TEST(NewYear, TheSampleRegisterByteForByte) {
  const std::string file = file_bytes(std::string(TAL_SOURCE_DIR) + "/examples/SAMPLE.26");
  ASSERT_EQ(file.size() % kRecordSize, 0u);
  const auto records = memory_form(file);
  const Shown before = shown(records);
  // The cleared balance as B shows it, from both the program's arithmetic
  // and the cents.
  EXPECT_EQ(cleared_balance_text(records), before.b);
  EXPECT_EQ(cents_text(cleared_balance_cents(records)), before.b);

  NewYear y = new_year_register(records, "SAMPLE.26", "2026");
  ASSERT_EQ(y.error, "");
  EXPECT_EQ(y.name, "SAMPLE.27");
  // The expected first record below is a DEP, which fits only a balance that is not negative. A
  // sample with a negative balance would need a DM here.
  ASSERT_FALSE(before.b.starts_with("-"));
  std::string expected = rec("DEP", "1", "1", "Balance forward", "", before.b, "From 2026", "X");
  // Each record not cleared, dated 1/1; its Memo, when empty, the old date.
  // A check without an amount (the sample's spoiled form and its unfilled
  // one) is void and stays behind.
  int carried = 0, voids = 0;
  for (size_t p = 0; p < file.size(); p += kRecordSize) {
    // Cleared records are already in the balance forward. They are passed over before the test for
    // a void check, so voids counts only checks that are not cleared.
    if (file[p + kMark.offset] == 'X') continue;
    std::string r = file.substr(p, kRecordSize);
    if (r[0] >= '0' && r[0] <= '9' &&
        r.substr(kAmount.offset, kAmount.width) == std::string(kAmount.width, '~')) {
      ++voids;
      continue;
    }
    const std::string month = r.substr(kMonth.offset, 2), day = r.substr(kDay.offset, 2);
    // Cuts a field at its first empty position: "1~" gives "1", while "12" has none and stays
    // whole.
    auto digits = [](std::string f) { return f.substr(0, f.find('~')); };
    if (r.substr(kMemo.offset, kMemo.width) == std::string(kMemo.width, '~')) {
      std::string memo = "from " + digits(month) + "/" + digits(day) + "/26";
      memo.resize(kMemo.width, '~');
      r.replace(kMemo.offset, kMemo.width, memo);
    }
    // One replacement covers Month and Day, which lie side by side at two characters each.
    r.replace(kMonth.offset, 4, "1~1~");
    expected += r;
    ++carried;
  }
  // Without a carried record the comparison below would prove only the balance forward.
  ASSERT_GT(carried, 0);
  EXPECT_EQ(voids, 2);
  EXPECT_EQ(std::string(y.bytes.begin(), y.bytes.end()), expected);
  EXPECT_EQ(y.records, carried + 1);

  // B and C at the last record show in the new year what they showed.
  const Shown after = shown(memory_form(std::string(y.bytes.begin(), y.bytes.end())));
  // The cleared records are now one sum and the others follow it unchanged in amount, so both
  // balances at the last record must come out as before.
  EXPECT_EQ(after.b, before.b);
  EXPECT_EQ(after.c, before.c);
}

TEST(NewYear, ABalanceBelowZeroIsADebitMemo) {
  // The cleared records give 100.00 - 250.25 = -150.25, and an amount has no sign of its own, so
  // the balance forward is a DM of 150.25. The check marked W is not cleared and is carried with
  // the fee.
  const auto records = records_of({
      rec("DEP", "1", "2", "Pay", "", "100.00", "", "X"),
      rec("101", "1", "3", "Rent", "", "250.25", "", "X"),
      rec("102", "1", "4", "Odd\xFF", "", "1.00", "", "W"),  // an empty position inside
      rec("DM", "1", "5", "Fee", "", "2.00"),
  });
  NewYear y = new_year_register(records, "CHECKS.99", "1999");
  ASSERT_EQ(y.error, "");
  EXPECT_EQ(y.name, "CHECKS.00");
  EXPECT_EQ(std::string(y.bytes.begin(), y.bytes.end()),
            rec("DM", "1", "1", "Balance forward", "", "150.25", "From 1999", "X") +
                rec("102", "1", "1", "Odd~", "", "1.00", "from 1/4/99", "W") +
                rec("DM", "1", "1", "Fee", "", "2.00", "from 1/5/99"));
  EXPECT_EQ(shown(memory_form(std::string(y.bytes.begin(), y.bytes.end()))).c, shown(records).c);
}

TEST(NewYear, CarriedRecordsLieInTheNewYear) {
  struct Case {
    const char* what;
    std::string record;
    std::string carried;
  };
  // The date is added to a Memo only if all of it fits: "card from 12/5/26" takes 17 characters
  // and fits, while "card 4417 from 12/5/26" would take 22, so that Memo stays as it was.
  const Case cases[] = {
      {"a December check: dated 1/1, its date in the Memo",
       rec("1356", "12", "30", "Bank", "MTG", "1245.67", "", "P"),
       rec("1356", "1", "1", "Bank", "MTG", "1245.67", "from 12/30/26", "P")},
      {"a short Memo of its own, the date after it",
       rec("DM", "12", "5", "Fee", "", "2.00", "card"),
       rec("DM", "1", "1", "Fee", "", "2.00", "card from 12/5/26")},
      {"a Memo of its own with no room for the date is kept",
       rec("DM", "12", "5", "Fee", "", "2.00", "card 4417"),
       rec("DM", "1", "1", "Fee", "", "2.00", "card 4417")},
      {"a record without a date", rec("DEP", "", "", "Gift", "", "5.00"),
       rec("DEP", "1", "1", "Gift", "", "5.00")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewYear y = new_year_register(records_of({c.record}), "CHECKS.26", "2026");
    ASSERT_EQ(y.error, "");
    ASSERT_EQ(y.bytes.size(), 2u * kRecordSize);
    // The first record is the balance forward, so the carried one starts at kRecordSize.
    EXPECT_EQ(std::string(y.bytes.begin() + kRecordSize, y.bytes.end()), c.carried);
  }
}

TEST(NewYear, AnEmptyRegisterAndAClearedBalanceTooWide) {
  // Even an empty register gets a balance forward record, a deposit of 0.00.
  NewYear empty = new_year_register({}, "CHECKS.26", "2026");
  EXPECT_EQ(std::string(empty.bytes.begin(), empty.bytes.end()),
            rec("DEP", "1", "1", "Balance forward", "", "0.00", "From 2026", "X"));
  // Twenty cleared deposits of 9999999.99 make 199999999.80, more than one record's Amount can
  // hold. The failure leaves no bytes, so there is no partial register to write.
  std::vector<std::string> big(20, rec("DEP", "1", "1", "", "", "9999999.99", "", "X"));
  NewYear wide = new_year_register(records_of(big), "CHECKS.26", "2026");
  EXPECT_EQ(wide.error, "the cleared balance 199999999.80 does not fit an Amount");
  EXPECT_TRUE(wide.bytes.empty());
}

}  // namespace
}  // namespace tal
