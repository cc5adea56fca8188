#include <gtest/gtest.h>

#include "browser/browser.h"

namespace tal {
namespace {

TEST(Displays, ToDecimalWritesDigitsWithoutLeadingZeros) {
  struct Case {
    uint16_t n;
    const char* text;
    int digits;
  };
  for (Case c : {Case{0, "0$", 1}, Case{7, "7$", 1}, Case{12, "12$", 2}, Case{900, "900$", 3},
                 Case{10000, "10000$", 5}, Case{65535, "65535$", 5}}) {
    Decimal d = to_decimal(c.n);
    EXPECT_EQ(d.text(), c.text);
    EXPECT_EQ(d.digits, c.digits);
  }
}

TEST(Displays, AppendTextChainsPiecesOverTheEndMark) {
  MessageBuffer b{};
  int end = append_text(b, "57$", 0);
  EXPECT_EQ(end, 3);
  end = append_text(b, " of $", end - 1);
  end = append_text(b, "900", end - 1);  // a piece without its "$" gets one
  EXPECT_EQ(std::string_view(b.data(), static_cast<size_t>(end)), "57 of 900$");
  // A message never runs past the buffer and always ends with "$".
  end = append_text(b, std::string(100, 'x') + "$", end - 1);
  EXPECT_EQ(end, 80);
  EXPECT_EQ(b[79], '$');
}

}  // namespace
}  // namespace tal
