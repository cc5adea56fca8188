// Importing a bank statement of 1,000 lines into a full register of 900
// records: reading, matching and the register afterwards (goal: 20 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "import/apply.h"
#include "import/match.h"
#include "pc/statement_parsers.h"
#include "statement/statement.h"
#include "support/rig.h"

namespace {

using tal::test::rec;

// One object serves the CSV and OFX readers in all the benchmarks, so making it is not timed. The
// QIF reader takes none.
tal::pc::LibraryParsers parsers;

// 900 records of a year: checks, deposits and debit memos, half cleared.
std::vector<uint8_t> full_register() {
  std::vector<uint8_t> r;
  // Counts from 1 so that i is the record's number, which rows() relies on to name the same
  // records.
  for (int i = 1; i <= tal::kRecordCapacity; ++i) {
    const std::string month = std::to_string(i % 12 + 1), day = std::to_string(i % 28 + 1);
    const std::string amount = std::to_string(i % 90 + 10) + ".25";
    // Of every ten records one is a salary, one a fee and eight are checks. The salaries and the
    // odd checks are cleared, the fees are not, which makes five in ten. Record 3 is check 1003 of
    // 4/4 for 13.25, cleared.
    std::string t = i % 10 == 1   ? rec("DEP", month, day, "Salary", "SAL", "2500.00", "", "X")
                    : i % 10 == 2 ? rec("DM", month, day, "Fee", "", amount)
                                  : rec(std::to_string(1000 + i), month, day, "Payee", "GRO",
                                        amount, "", i % 2 ? "X" : "");
    for (uint8_t b : tal::test::in_memory(t)) r.push_back(b);
  }
  return r;
}

// The statement's transactions: checks by number, payments by amount,
// deposits, and lines the register does not have.
struct Row {
  std::string date;  // YYYYMMDD
  // Signed, in dollars: payments are negative.
  std::string amount;
  // Empty for a line without a check number; the QIF and OFX writers then leave the field out, and
  // CSV leaves its column empty.
  std::string check;
};

std::vector<Row> rows(int count) {
  std::vector<Row> out;
  for (int i = 1; i <= count; ++i) {
    // k is the number of a register record, from 1 to 900, and starts again after 900 lines. The
    // date, amount and check number below use the formulas of full_register(), and the two must
    // change together or the lines no longer meet their records.
    const int k = i % 900 + 1;
    // Eight digits and the closing null.
    char date[9];
    std::snprintf(date, sizeof date, "2026%02d%02d", k % 12 + 1, k % 28 + 1);
    if (i % 4 == 0) {
      out.push_back({date, "-" + std::to_string(k % 90 + 10) + ".25", std::to_string(1000 + k)});
    } else if (i % 4 == 1) {
      out.push_back({date, "-" + std::to_string(k % 90 + 10) + ".25", ""});
    } else if (i % 4 == 2) {
      // The salary's amount on the date of record k, which is itself a salary only when k ends in
      // 1.
      out.push_back({date, "2500.00", ""});
    } else {
      // From 1.99 to 7.99, while the register's amounts end in .25 or are 2500.00, so no record
      // has this amount.
      out.push_back({date, "-" + std::to_string(i % 7 + 1) + ".99", ""});
    }
  }
  return out;
}

std::string csv(int count) {
  std::string s = "Date,Check Number,Description,Amount\n";
  // The date is cut into YYYY-MM-DD, and the description is quoted so that the reader has quotes
  // to deal with.
  for (const Row& r : rows(count))
    s += r.date.substr(0, 4) + "-" + r.date.substr(4, 2) + "-" + r.date.substr(6, 2) + "," +
         r.check + ",\"PURCHASE AT A SHOP\"," + r.amount + "\n";
  return s;
}

std::string qif(int count) {
  std::string s = "!Type:Bank\n";
  // Each field is a line begun by its letter, and ^ ends the transaction. The date is turned into
  // MM/DD/YYYY.
  for (const Row& r : rows(count))
    s += "D" + r.date.substr(4, 2) + "/" + r.date.substr(6, 2) + "/" + r.date.substr(0, 4) + "\nT" +
         r.amount + "\n" + (r.check.empty() ? "" : "N" + r.check + "\n") +
         "PPURCHASE AT A SHOP\n^\n";
  return s;
}

std::string ofx(int count) {
  // OFX 1 is SGML: a plain header of CRLF lines, then elements whose values have no closing tag.
  // The dates of the list span all of 2026, as rows() may give any month.
  std::string s =
      "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
      "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n"
      "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20260201"
      "<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\r\n<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS>"
      "<CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>2"
      "<ACCTTYPE>CHECKING</BANKACCTFROM>\r\n<BANKTRANLIST><DTSTART>20260101<DTEND>20261231\r\n";
  // Counts up so that each transaction has a FITID of its own.
  int n = 0;
  for (const Row& r : rows(count))
    s += "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>" + r.date + "\r\n<TRNAMT>" + r.amount +
         "\r\n<FITID>" + std::to_string(++n) + "\r\n" +
         (r.check.empty() ? "" : "<CHECKNUM>" + r.check + "\r\n") +
         "<NAME>PURCHASE AT A SHOP\r\n</STMTTRN>\r\n";
  s += "</BANKTRANLIST><LEDGERBAL><BALAMT>1.00<DTASOF>20261231</LEDGERBAL></STMTRS>"
       "</STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
  return s;
}

// The same statement in OFX 2's XML.
std::string ofx2(int count) {
  // The rows and values are those of ofx(), but here every element is closed, which is what the
  // reader meets differently.
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\" "
      "SECURITY=\"NONE\" OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>\n<OFX>\n<BANKMSGSRSV1>"
      "<STMTTRNRS><TRNUID>1</TRNUID><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>"
      "<STMTRS><CURDEF>USD</CURDEF><BANKACCTFROM><BANKID>1</BANKID><ACCTID>2</ACCTID>"
      "<ACCTTYPE>CHECKING</ACCTTYPE></BANKACCTFROM>\n<BANKTRANLIST><DTSTART>20260101</DTSTART>"
      "<DTEND>20261231</DTEND>\n";
  int n = 0;
  for (const Row& r : rows(count))
    s += "<STMTTRN>\n<TRNTYPE>DEBIT</TRNTYPE>\n<DTPOSTED>" + r.date + "</DTPOSTED>\n<TRNAMT>" +
         r.amount + "</TRNAMT>\n<FITID>" + std::to_string(++n) + "</FITID>\n" +
         (r.check.empty() ? "" : "<CHECKNUM>" + r.check + "</CHECKNUM>\n") +
         "<NAME>PURCHASE AT A SHOP</NAME>\n</STMTTRN>\n";
  s += "</BANKTRANLIST><LEDGERBAL><BALAMT>1.00</BALAMT><DTASOF>20261231</DTASOF></LEDGERBAL>"
       "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
  return s;
}

void import(benchmark::State& state, const tal::StatementRead& read,
            const std::vector<uint8_t>& records) {
  // A failed read makes the benchmark report the error in place of a time, and returns before the
  // empty statement is dereferenced.
  if (!read.statement) {
    state.SkipWithError(read.error.c_str());
    return;
  }
  // The records are only read, so each round matches and applies against the same register.
  auto proposals = tal::match_statement(*read.statement, records, 2026);
  auto result = tal::apply_import(records, *read.statement, proposals);
  benchmark::DoNotOptimize(result);
}

void BM_ImportCsv(benchmark::State& state) {
  const auto records = full_register();
  const std::string bytes = csv(1000);
  // The file is read in the argument, inside the loop, so the time covers reading, matching and
  // applying.
  for (auto _ : state) import(state, tal::read_csv(bytes, "S.CSV", parsers), records);
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond);

void BM_ImportQif(benchmark::State& state) {
  const auto records = full_register();
  const std::string bytes = qif(1000);
  for (auto _ : state) import(state, tal::read_qif(bytes, "S.QIF"), records);
}
BENCHMARK(BM_ImportQif)->Unit(benchmark::kMillisecond);

// Month and day of a day of 2026 from 0.
std::pair<int, int> date_of(int day) {
  // February has 28 days, as 2026 is not a leap year. The day must be from 0 to 364, or the loop
  // runs past the table: 31 gives February 1 and 59 gives March 1.
  static constexpr int kLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  while (day >= kLength[month]) day -= kLength[month++];
  return {month + 1, day + 1};
}

// The matching alone at its hardest: 10,000 lines of one amount against
// 900 checks of that amount (a 60-day window each), half of them cleared,
// all spread over the given number of days: the year, or two months, where
// nearly every line is a candidate of every record (goal: 50 ms).
void BM_MatchSameAmount(benchmark::State& state) {
  const int days = static_cast<int>(state.range(0));
  std::vector<uint8_t> records;
  for (int i = 0; i < tal::kRecordCapacity; ++i) {
    // Multiplying before dividing spreads the records evenly. Over 365 days the last one falls on
    // 899 * 365 / 900 = 364, the last day date_of() can take; over 60 days it falls on 59, March
    // 1.
    const auto [month, day] = date_of(i * days / tal::kRecordCapacity);
    const std::string t = rec(std::to_string(1000 + i), std::to_string(month), std::to_string(day),
                              "Payee", "", "45.00", "", i % 2 ? "X" : "");
    for (uint8_t b : tal::test::in_memory(t)) records.push_back(b);
  }
  tal::Statement statement;
  for (int i = 0; i < static_cast<int>(tal::kMostStatementLines); ++i) {
    tal::StatementLine l;
    const auto [month, day] = date_of(i * days / static_cast<int>(tal::kMostStatementLines));
    l.date = {2026, month, day};
    // The 45.00 of every record, as a payment. With no check number set, the amount cannot tell
    // one record from another.
    l.cents = -4500;
    l.name = "PAYMENT";
    statement.lines.push_back(l);
  }
  for (auto _ : state) {
    auto proposals = tal::match_statement(statement, records, 2026);
    benchmark::DoNotOptimize(proposals);
  }
}
BENCHMARK(BM_MatchSameAmount)->Arg(365)->Arg(60)->Unit(benchmark::kMillisecond);

// OFX of 1,000 text lines (142 transactions) and of 1,000 transactions, in
// OFX 1's SGML and in OFX 2's XML, against the same lines as CSV (goal: at
// most 1.2 times as long).
void BM_ImportOfx(benchmark::State& state) {
  const auto records = full_register();
  const std::string bytes = ofx(static_cast<int>(state.range(0)));
  for (auto _ : state) import(state, tal::read_ofx(bytes, "S.OFX", parsers), records);
}
// A transaction takes 7 text lines, or 8 with a check number, and 142 * 7 = 994, hence about 1,000
// lines.
BENCHMARK(BM_ImportOfx)->Arg(142)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ImportOfx2(benchmark::State& state) {
  const auto records = full_register();
  const std::string bytes = ofx2(static_cast<int>(state.range(0)));
  for (auto _ : state) import(state, tal::read_ofx(bytes, "S.OFX", parsers), records);
}
BENCHMARK(BM_ImportOfx2)->Arg(142)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ImportOfxAsCsv(benchmark::State& state) {
  const auto records = full_register();
  const std::string bytes = csv(static_cast<int>(state.range(0)));
  for (auto _ : state) import(state, tal::read_csv(bytes, "S.CSV", parsers), records);
}
// The counts must stay those of the OFX benchmarks, since rows() then gives both the same
// transactions to compare.
BENCHMARK(BM_ImportOfxAsCsv)->Arg(142)->Arg(1000)->Unit(benchmark::kMillisecond);

// The readers alone, without the matching.
void BM_ReadOfx(benchmark::State& state) {
  const std::string bytes = ofx(static_cast<int>(state.range(0)));
  // Without DoNotOptimize the result would go unused and the compiler could drop work.
  for (auto _ : state) benchmark::DoNotOptimize(tal::read_ofx(bytes, "S.OFX", parsers));
}
BENCHMARK(BM_ReadOfx)->Arg(142)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ReadOfxAsCsv(benchmark::State& state) {
  const std::string bytes = csv(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(tal::read_csv(bytes, "S.CSV", parsers));
}
BENCHMARK(BM_ReadOfxAsCsv)->Arg(142)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
