#include "app/export.h"

#include <gtest/gtest.h>

#include "support/rig.h"

using tal::export_register;
using tal::ExportFormat;
using tal::test::rec;

namespace {

const std::string kRegister = rec("DEP", "1", "2", "Salary, January", "SAL", "2500.00", "", "X") +
                              rec("101", "1", "3", "Rent; flat", "RNT", "950.00", "Jan", "X") +
                              rec("102", "13", "", "Grocer", "", ".99", "", "P") +
                              rec("CM", "2", "1", "Refund \"A\"", "A B", "5.00") + "\x1a" +
                              rec("999");

TEST(Export, CsvHasSignedAmountsDatesAndQuotedTexts) {
  EXPECT_EQ(export_register(kRegister, "2026", ExportFormat::csv),
            "number,date,month,day,payee,category,amount,memo,mark\r\n"
            "DEP,2026-01-02,1,2,\"Salary, January\",SAL,2500.00,,X\r\n"
            "101,2026-01-03,1,3,Rent; flat,RNT,-950.00,Jan,X\r\n"
            "102,,13,,Grocer,,-0.99,,P\r\n"
            "CM,2026-02-01,2,1,\"Refund \"\"A\"\"\",A B,5.00,,\r\n");
}

TEST(Export, JournalBalancesEachRecordAgainstTheAccount) {
  EXPECT_EQ(export_register(kRegister, "2026", ExportFormat::journal),
            "2026-01-02 * (DEP) Salary, January\n"
            "    assets:checking  2500.00\n"
            "    income:SAL\n\n"
            "2026-01-03 * (101) Rent, flat\n"
            "    ; Jan\n"
            "    expenses:RNT  950.00\n"
            "    assets:checking\n\n"
            "2026-01-03 (102) Grocer\n"
            "    ; date as entered: month \"13\", day \"\"\n"
            "    expenses:uncategorized  0.99\n"
            "    assets:checking\n\n"
            "2026-02-01 (CM) Refund \"A\"\n"
            "    assets:checking  5.00\n"
            "    income:A_B\n\n");
}

TEST(Export, CommandLineErrors) {
  tal::test::Rig rig;
  EXPECT_EQ(tal::run_export(*rig.t, {"xml", "A.26"}), 2);
  EXPECT_EQ(tal::run_export(*rig.t, {"csv"}), 2);
  EXPECT_EQ(tal::run_export(*rig.t, {"csv", "/nonexistent/A.26"}), 1);
  EXPECT_EQ(tal::run_export(*rig.t, {"csv", "/"}), 2);  // no two-digit extension
  EXPECT_EQ(rig.m.stdout_text, "");
}

}  // namespace
