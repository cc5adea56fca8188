// A field read as text, and a register file's bytes read as records, on
// bytes alone: the rules the start-up, the export, the listing and last
// year's register for the payees share.
#include "register/record.h"

#include <gtest/gtest.h>

#include "register/file.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::in_memory;
using test::rec;

TEST(RecordField, EndsAtTheFirstEmptyPositionAndTheTextWithoutTrailingBlanks) {
  struct Case {
    std::string payee;  // the field's 27 bytes
    std::string bytes, text;
  };
  const Case cases[] = {
      {"RENT" + std::string(23, '\xFF'), "RENT", "RENT"},
      {"RENT  " + std::string(21, '~'), "RENT  ", "RENT"},  // "~" as the file holds it
      {"A B" + std::string(24, ' '), "A B" + std::string(24, ' '), "A B"},
      {std::string(27, 'X'), std::string(27, 'X'), std::string(27, 'X')},  // the whole width
      {"  " + std::string(25, '\xFF'), "  ", ""},
      {"AB\xFF"
       "CD" +
           std::string(22, '\xFF'),
       "AB", "AB"},  // nothing past an empty position
  };
  for (const Case& c : cases) {
    std::string record = rec("101");
    record.replace(kPayee.offset, kPayee.width, c.payee);
    const auto* r = reinterpret_cast<const uint8_t*>(record.data());
    EXPECT_EQ(field_bytes(r, kPayee), c.bytes) << c.payee;
    EXPECT_EQ(field_text(r, kPayee), c.text) << c.payee;
  }
}

TEST(RegisterRecords, TheBytesOfAFileAsTheRegisterReadsThem) {
  const std::string two = rec("101", "1", "4", "RENT", "UTL", "45.20") + rec("DEP", "1", "5");
  std::string lf = two;
  for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  struct Case {
    const char* what;
    std::string bytes;
    std::string records;  // file form; the reader gives FFh for "~"
    std::string refused;
  };
  const Case cases[] = {
      {"records ending in CR LF", two, two, ""},
      {"lines ending in LF alone", lf, two, ""},
      {"data end at a Ctrl-Z", two + "\x1Ajunk", two, ""},
      {"a short last record completed", two.substr(0, 69 + 9),
       two.substr(0, 69 + 9) + std::string(58, '~') + "\r\n", ""},
      {"nothing", "", "", ""},
      {"more than the capacity", two + two, "", "CHECK REGISTER FILE HOLDS MORE THAN 3 RECORDS"},
      {"a record without its line end", two.substr(0, 69) + "x" + two.substr(69), "",
       "CHECK REGISTER FILE RECORD 2 IS NOT 67 CHARACTERS AND A LINE END"},
      {"a text line", "101 RENT\n", "",
       "CHECK REGISTER FILE RECORD 1 IS NOT 67 CHARACTERS AND A LINE END"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> records;
    EXPECT_EQ(register_records_of(c.bytes, 3, records), c.refused);
    if (c.refused.empty()) {
      EXPECT_EQ(records, in_memory(c.records));
    }
  }
}

}  // namespace
}  // namespace tal
