// Payee memory: the normalising of real-shaped bank texts, the rules and
// learned pairs files, the order rules > learned > register > last year,
// each pair and payee for lines of its own direction only, and the
// completion of a typed payee.
#include "payees/payees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/rig.h"

namespace tal {
namespace {

using test::rec;

const auto records = test::memory_records;

TEST(PayeeWords, BankTextsAsBanksWriteThem) {
  struct Case {
    const char* kind;
    const char* bank;
    const char* normalised;
  };
  const Case cases[] = {
      {"card, store number, city, state", "STARBUCKS #1234 SEATTLE WA", "STARBUCKS"},
      {"ACH debit with a date", "RIVERSIDE MORTGAGE ACH 12/05", "RIVERSIDE MORTGAGE"},
      {"POS debit", "POS DEBIT WHOLEFDS MKT 10234 AUSTIN TX", "WHOLEFDS MKT"},
      {"check card with its date", "CHECKCARD 0105 SHELL OIL 57442 HOUSTON TX", "SHELL OIL"},
      {"masked card number, .COM", "DEBIT CARD PURCHASE XXXXX1234 AMAZON.COM SEATTLE WA", "AMAZON"},
      {"recurring, a phone number, a state alone", "RECURRING PAYMENT NETFLIX.COM 866-579-7172 CA",
       "NETFLIX"},
      {"two-word city", "MCDONALD'S F12345 SAN DIEGO CA", "MCDONALDS"},
      {"store word and number", "TARGET T-0412 STORE 0412 MINNEAPOLIS MN", "TARGET"},
      {"card processor prefix", "SQ *BLUE BOTTLE COFFEE OAKLAND CA", "BLUE BOTTLE COFFEE"},
      {"ACH credit with its codes", "ACH CREDIT ACME CORP PAYROLL PPD ID: 1234567890",
       "ACME PAYROLL"},
      {"direct deposit", "DIRECT DEP HARMON INDUSTRIES PAYROLL", "HARMON INDUSTRIES PAYROLL"},
      {"ACH debit of a city", "ACH DEBIT CITY OF SPRINGFIELD UTILITY", "CITY SPRINGFIELD UTILITY"},
      {"check", "CHECK 1201", ""},
      {"check with #", "CHECK #1202", ""},
      {"ATM", "ATM WITHDRAWAL 1234 MAIN ST SPRINGFIELD IL", "MAIN"},
      {"fee, cut short by the bank", "MONTHLY SERVICE FEE MAINTEN", "MONTHLY SERVICE MAINTEN"},
      {"fee", "OVERDRAFT FEE", "OVERDRAFT"},
      {"transfer", "ONLINE TRANSFER TO SAVINGS XXXXXX4321", "SAVINGS"},
      {"transfer back", "ONLINE TRANSFER FROM SAVINGS XXXXXX4321", "SAVINGS"},
      {"mobile deposit", "MOBILE DEPOSIT", ""},
      {"ATM deposit", "ATM DEPOSIT #0412", ""},
      {"wire", "INCOMING WIRE TRANSFER REF 20260114", ""},
      {"a fee of a kind", "WIRE FEE", ""},
      {"card purchase", "POS PURCHASE DEBIT CARD 4417", ""},
      {"card payment", "ONLINE PAYMENT TO VISA CARD 4417", ""},
      {"& joins", "AT&T *PAYMENT", "ATT"},
      {"lower case", "Starbucks Store 0412 Portland OR", "STARBUCKS"},
      {"the last word stays", "ACME WA", "ACME"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalised_bank_text(c.bank), c.normalised) << c.kind;
}

// The flag says whether trailing words may be a place. With true, as for a bank text, MD reads as
// a state and LEE as the city before it, so only DR is left; with false both stay. CO is dropped
// even with false, so it does not hang on the flag.
TEST(PayeeWords, APayeeKeepsItsTrailingWords) {
  EXPECT_EQ(payee_words("Riverside Mortgage Co", false),
            (std::vector<std::string>{"RIVERSIDE", "MORTGAGE"}));
  EXPECT_EQ(payee_words("Dr Lee MD", false), (std::vector<std::string>{"DR", "LEE", "MD"}));
  EXPECT_EQ(payee_words("Dr Lee MD", true), (std::vector<std::string>{"DR"}));
}

TEST(PayeeRulesFile, LinesCommentsAndBadLines) {
  // Nine lines: 1 is a comment and 4 is blank, which are neither rules nor errors; 2, 3, 5, 8 and
  // 9 are rules; 6 has no equals sign and 7 has nothing before it.
  const PayeeRules r = parse_payee_rules(
      "# my rules\n"
      "STARBUCKS = Starbucks ; FUD\n"
      "  riverside mortgage=Riverside Mortgage Co;MTG  \r\n"
      "\n"
      "NETFLIX = Netflix\n"
      "no equals sign\n"
      " = Nobody ; X\n"
      "SMITH = Smith; Jones ; HOU\n"
      "LONG = A payee far longer than the field holds ; CATEGORY\n");
  // ASSERT rather than EXPECT, since the lines below index into the rules.
  ASSERT_EQ(r.rules.size(), 5u);
  EXPECT_EQ(r.rules[0].text, "STARBUCKS");
  EXPECT_EQ(r.rules[0].fill, (PayeeFill{"Starbucks", "FUD"}));
  // A rule's text is trimmed but keeps its case, unlike a learned key, which is normalised as it
  // is read.
  EXPECT_EQ(r.rules[1].text, "riverside mortgage");
  EXPECT_EQ(r.rules[1].fill, (PayeeFill{"Riverside Mortgage Co", "MTG"}));
  EXPECT_EQ(r.rules[2].fill, (PayeeFill{"Netflix", ""}));
  // The last semicolon parts payee from category, so a payee may hold one itself.
  EXPECT_EQ(r.rules[3].fill, (PayeeFill{"Smith; Jones", "HOU"}));
  // Fills are cut to what a record can hold: here the payee to 27 characters and the category to
  // 3, CATEGORY becoming CAT.
  EXPECT_EQ(r.rules[4].fill, (PayeeFill{"A payee far longer than the", "CAT"}));
  // Line numbers count from 1 and include comments and blank lines, so they match what an editor
  // shows.
  EXPECT_EQ(r.bad_lines, (std::vector<int>{6, 7}));
}

TEST(LearnedPairsFile, WrittenAndReadBackTheNewestWinning) {
  LearnedPairs pairs;
  const auto mortgage = records({rec("1201", "1", "5", "Riverside Mortgage Co", "MTG", "1245.67")});
  const auto coffee = records({rec("DM", "1", "9", "Starbucks", "FUD", "4.50")});
  const auto as_bank = records({rec("DM", "1", "9", "STARBUCKS #1234 SEATTLE WA", "", "4.50")});
  EXPECT_TRUE(learn_pair(pairs, "RIVERSIDE MORTGAGE ACH 12/05", mortgage.data()));
  EXPECT_FALSE(learn_pair(pairs, "RIVERSIDE MORTGAGE ACH 01/05", mortgage.data()));  // the same
  EXPECT_FALSE(learn_pair(pairs, "CHECK 1201", mortgage.data()));                    // no words
  EXPECT_FALSE(learn_pair(pairs, "STARBUCKS #1234 SEATTLE WA", as_bank.data()));     // as it came
  EXPECT_TRUE(learn_pair(pairs, "STARBUCKS #1234 SEATTLE WA", coffee.data()));
  const std::string text = learned_pairs_text(pairs);
  EXPECT_EQ(text,
            "# tal: bank texts of imports (- money out, + money in) and the payees they are = "
            "PAYEE ; CATEGORY\n"
            "- RIVERSIDE MORTGAGE = Riverside Mortgage Co ; MTG\n"
            "- STARBUCKS = Starbucks ; FUD\n");
  EXPECT_EQ(parse_learned_pairs(text), pairs);
  // A key twice: the later line wins; a key is normalised as it is read.
  const LearnedPairs read = parse_learned_pairs(text + "-starbucks #99 = Coffee ; FUN\n");
  EXPECT_EQ(read.at({"STARBUCKS", Direction::out}), (PayeeFill{"Coffee", "FUN"}));
}

// The payee and category proposed for each line of a direction, if any.
struct FillCase {
  const char* bank;
  Direction direction;
  std::optional<PayeeFill> fill;
};
void expect_fills(const PayeeMemory& m, std::initializer_list<FillCase> cases) {
  for (const FillCase& c : cases) {
    const auto found = propose_payee(m, c.bank, c.direction);
    EXPECT_EQ(found ? std::optional(found->fill) : std::nullopt, c.fill) << c.bank;
  }
}

// Pairs learned from records of both directions, and the lines they serve.
TEST(LearnedPairs, OnlyForLinesOfTheRecordsDirection) {
  struct Taught {
    const char* bank;
    std::string record;
    bool learned;
  };
  const Taught taught[] = {
      {"ONLINE TRANSFER TO SAVINGS XXXXXX4321", rec("DM", "1", "3", "To savings", "SAV", "100.00"),
       true},
      {"ONLINE TRANSFER FROM SAVINGS XXXXXX4321",
       rec("DEP", "1", "4", "From savings", "SAV", "50.00"), true},
      {"ACH CREDIT ACME CORP PAYROLL PPD", rec("DEP", "1", "5", "Acme", "SAL", "900.00"), true},
      {"ZELLE TO MOM", rec("104", "1", "6", "Mom", "LOA", "25.00"), true},
      {"ZELLE FROM MOM", rec("DEP", "1", "7", "Mom", "GFT", "40.00"), true},
      // Words of a kind alone teach nothing.
      {"MOBILE DEPOSIT", rec("DEP", "1", "8", "Birthday check from Mom", "GFT", "100.00"), false},
      {"ATM WITHDRAWAL #0412", rec("DM", "1", "9", "Cash", "CSH", "60.00"), false},
      {"ONLINE TRANSFER", rec("DM", "1", "10", "Savings", "SAV", "10.00"), false},
      {"WIRE FEE", rec("DM", "1", "11", "Wire fee", "BNK", "15.00"), false},
      {"DEBIT CARD PURCHASE 4417", rec("DM", "1", "12", "Groceries", "FUD", "9.00"), false},
  };
  LearnedPairs pairs;
  for (const Taught& t : taught)
    EXPECT_EQ(learn_pair(pairs, t.bank, records({t.record}).data()), t.learned) << t.bank;
  EXPECT_EQ(pairs.size(), 5u);

  PayeeMemory m;
  m.learned = pairs;
  using D = Direction;
  expect_fills(
      m, {
             {"ONLINE TRANSFER TO SAVINGS XXXXXX9876", D::out, PayeeFill{"To savings", "SAV"}},
             {"ONLINE TRANSFER FROM SAVINGS XXXXXX9876", D::in, PayeeFill{"From savings", "SAV"}},
             {"ACH CREDIT ACME CORP PAYROLL PPD", D::in, PayeeFill{"Acme", "SAL"}},
             {"ACH DEBIT ACME CORP PAYROLL PPD", D::out, std::nullopt},  // a payroll taken back
             {"ZELLE TO MOM", D::out, PayeeFill{"Mom", "LOA"}},
             {"ZELLE FROM MOM", D::in, PayeeFill{"Mom", "GFT"}},
             {"MOBILE DEPOSIT", D::in, std::nullopt},
             {"ATM WITHDRAWAL #0412", D::out, std::nullopt},
         });
}

// A file of an earlier version: keys without a direction serve both until
// an import teaches the text again; a key of words of a kind is left out.
TEST(LearnedPairs, AnEarlierFileStillServes) {
  LearnedPairs pairs = parse_learned_pairs(
      "# tal: bank texts of imports and the payees they are = PAYEE ; CATEGORY\n"
      "DEPOSIT = Birthday check from Mom ; GFT\n"
      "OVERDRAFT FEE = Overdraft ; BNK\n"
      "STARBUCKS = Starbucks ; FUD\n");
  EXPECT_EQ(pairs, (LearnedPairs{{{"OVERDRAFT", std::nullopt}, {"Overdraft", "BNK"}},
                                 {{"STARBUCKS", std::nullopt}, {"Starbucks", "FUD"}}}));
  PayeeMemory m;
  m.learned = pairs;
  EXPECT_EQ(propose_payee(m, "MOBILE DEPOSIT", Direction::in), std::nullopt);
  for (Direction d : {Direction::out, Direction::in})
    EXPECT_EQ(propose_payee(m, "STARBUCKS #1234 SEATTLE WA", d),
              (PayeeProposal{{"Starbucks", "FUD"}, PayeeSource::learned}));

  // Taught again, even as it was: the pair keeps the record's direction.
  EXPECT_TRUE(learn_pair(pairs, "STARBUCKS #77",
                         records({rec("DM", "1", "9", "Starbucks", "FUD")}).data()));
  EXPECT_EQ(learned_pairs_text(pairs),
            "# tal: bank texts of imports (- money out, + money in) and the payees they are = "
            "PAYEE ; CATEGORY\n"
            "OVERDRAFT = Overdraft ; BNK\n"
            "- STARBUCKS = Starbucks ; FUD\n");
  m.learned = pairs;
  EXPECT_EQ(propose_payee(m, "STARBUCKS #1234 SEATTLE WA", Direction::in), std::nullopt);
}

// The index finds the rule a scan of the rules in order finds: the first
// in the file that the bank's text holds, also where texts overlap, nest or
// end inside one another.
TEST(PayeeRulesFile, TheIndexFindsTheFirstRuleThatFits) {
  const PayeeRules indexed = parse_payee_rules(
      "shell oil = A\nHELL = B\nSHE = C\nOIL CO = D\nL O = E\nHE = F\naa = G\nAAB = H\n");
  PayeeRules scanned = indexed;
  scanned.index = {};
  const char* texts[] = {"SHELL OIL 123", "shell oi",     "XSHELLX",  "SHE",
                         "OIL COMPANY",   "TOTAL OIL CO", "the HELL", "L OIL",
                         "AAAB",          "AB",           "",         "NO MATCH",
                         "sHeLl OiL",     "HELLO",        "ZZHE"};
  for (const char* text : texts)
    EXPECT_EQ(first_rule_in(indexed, text), first_rule_in(scanned, text)) << text;
  EXPECT_EQ(first_rule_in(indexed, "SHELL OIL 123"), 0);
  EXPECT_EQ(first_rule_in(indexed, "L OIL"), 4);
  EXPECT_EQ(first_rule_in(indexed, "NO MATCH"), -1);
}

// Whatever a record's payee and category hold comes back from the file as
// it was learned, and the line stays one pair.
TEST(LearnedPairsFile, HostileTextsComeBackAsWritten) {
  const PayeeFill cases[] = {
      {"Starbucks ; F", "D"},                          // the category's separator
      {"Starbucks", "F;D"},                            //
      {"A = B", "=X"},                                 // the key's separator
      {"#1 Pizza", "#"},                               // a comment's start
      {"Line\nfeed", "A\rB"},                          // line ends inside a field
      {std::string("N\0L", 3), std::string(1, '\0')},  // NUL
      {"  leading and trailing  ", " C "},             // blanks at either end
      {"Tab\tinside", "\t"},                           //
      {"Back\\x41slash \\", "\\"},                     // the escape's own character
      {"Caf\x82 M\x81ller \xE1\xFE", "\x9B\xB0"},      // CP437 bytes
      {std::string(27, 'W'), "ABC"},                   // a whole Payee/Note
  };
  for (const PayeeFill& fill : cases) {
    LearnedPairs pairs{{{"ACME STORE", Direction::out}, fill},
                       {{"OTHER", std::nullopt}, {"Other", "OTH"}}};
    const std::string text = learned_pairs_text(pairs);
    EXPECT_EQ(parse_learned_pairs(text), pairs) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
  }
  // A text whose city and state bare another ("... NC" before "BOTHELL AL")
  // is learned as a key that reads back the same.
  const LearnedPairs twice{
      {{normalised_bank_text("NETFLIX NC XNETFLIX NC BOTHELL AL"), Direction::in}, {"N", ""}}};
  EXPECT_EQ(parse_learned_pairs(learned_pairs_text(twice)), twice);
  // A file of an earlier version, and a hand edit: read as before.
  EXPECT_EQ(parse_learned_pairs("SHELL = C:\\x Shell ; CAR\n").at({"SHELL", std::nullopt}),
            (PayeeFill{"C:\\x Shell", "CAR"}));
}

// The register of the examples, and last year's.
const std::vector<std::string> kThisYear = {
    rec("DEP", "1", "2", "Riverside Mortgage Co", "ESC", "80.00"),  // escrow paid back
    rec("1201", "1", "5", "Riverside Mortgage Co", "MTG", "1245.67"),
    rec("DM", "1", "6", "Starbucks", "FUD", "4.50"),
    rec("DM", "1", "8", "Riverside Pharmacy", "MED", "12.00"),
    rec("DM", "1", "9", "STARBUCKS #1234 SEATTLE WA", "", "3.95", "", "X"),
    rec("DM", "1", "12", "Service fee", "BNK", "3.00"),
    rec("DM", "1", "3", "Starbucks", "COF", "5.00"),  // earlier in the year, later in the file
};
// The categories differ so that a result shows which record it came from: TV is the later Netflix
// record, OLD a mortgage that this year's register should outrank.
const std::vector<std::string> kLastYear = {
    rec("DM", "11", "2", "Netflix", "ENT", "15.49"),
    rec("DM", "12", "2", "Netflix", "TV", "15.49"),
    rec("DM", "12", "20", "Riverside Mortgage", "OLD", "1245.67"),
};

TEST(ProposePayee, RulesThenLearnedThenRegisterThenLastYear) {
  const auto now = records(kThisYear);
  const auto before = records(kLastYear);
  PayeeMemory m;
  m.index = index_payees(now, 2026, before, 2025);
  m.rules = parse_payee_rules("NETFLIX = Netflix streaming ; SUB\n#STARBUCKS = nothing\n");
  m.learned = parse_learned_pairs("OVERDRAFT FEE = Overdraft ; BNK\nNETFLIX = Learned ; LRN\n");
  struct Case {
    const char* bank;
    Direction direction;
    std::optional<PayeeProposal> proposal;
  };
  using S = PayeeSource;
  using D = Direction;
  const Case cases[] = {
      {"RIVERSIDE MORTGAGE ACH 12/05", D::out,
       PayeeProposal{{"Riverside Mortgage Co", "MTG"}, S::register_}},
      {"RIVERSIDE MORTGAGE ESCROW REFUND", D::in,
       PayeeProposal{{"Riverside Mortgage Co", "ESC"}, S::register_}},
      {"STARBUCKS #1234 SEATTLE WA", D::out, PayeeProposal{{"Starbucks", "FUD"}, S::register_}},
      {"STARBUCKS REFUND", D::in, std::nullopt},  // no payee of money in shares a word
      {"RECURRING NETFLIX.COM CA", D::out, PayeeProposal{{"Netflix streaming", "SUB"}, S::rule}},
      {"NETFLIX.COM REFUND", D::in, PayeeProposal{{"Netflix streaming", "SUB"}, S::rule}},
      {"OVERDRAFT FEE", D::out, PayeeProposal{{"Overdraft", "BNK"}, S::learned}},
      {"MONTHLY SERVICE FEE MAINTEN", D::out, PayeeProposal{{"Service fee", "BNK"}, S::register_}},
      {"WIRE FEE", D::out, std::nullopt},  // FEE alone is no "Service fee"
      {"POS RIVERSIDE PHARM #12", D::out,
       PayeeProposal{{"Riverside Pharmacy", "MED"}, S::register_}},
      {"CHECK 1201", D::out, std::nullopt},
      {"INTEREST PAID", D::in, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(propose_payee(m, c.bank, c.direction), c.proposal) << c.bank;

  // Without this year's register, last year's most recent record.
  PayeeMemory old;
  old.index = index_payees({}, 2026, before, 2025);
  EXPECT_EQ(propose_payee(old, "NETFLIX.COM", D::out),
            (PayeeProposal{{"Netflix", "TV"}, S::last_year}));
  EXPECT_EQ(propose_payee(old, "RIVERSIDE MORTGAGE ACH", D::out),
            (PayeeProposal{{"Riverside Mortgage", "OLD"}, S::last_year}));
}

// A cash machine's deposit is not its withdrawal, nor a word of a kind a
// payee: what a register match shares must tell the payee.
TEST(ProposePayee, ARegisterMatchNeedsAWordOfThePayeeAndItsDirection) {
  const auto now = records({
      rec("DM", "1", "3", "Cash ATM Main St", "CSH", "200.00"),
      rec("DEP", "1", "4", "Mobile deposit", "GFT", "100.00"),
      rec("DM", "1", "5", "Transfer to savings", "SAV", "100.00"),
  });
  PayeeMemory m;
  m.index = index_payees(now, 2026);
  using D = Direction;
  expect_fills(m, {
                      {"ATM WITHDRAWAL 1234 MAIN ST SPRINGFIELD IL", D::out,
                       PayeeFill{"Cash ATM Main St", "CSH"}},
                      {"ATM DEPOSIT 1234 MAIN ST SPRINGFIELD IL", D::in, std::nullopt},
                      {"ATM CASH DEPOSIT", D::in, std::nullopt},
                      {"MOBILE DEPOSIT", D::in, std::nullopt},
                      {"ONLINE TRANSFER TO SAVINGS XXXXXX4321", D::out,
                       PayeeFill{"Transfer to savings", "SAV"}},
                      {"ONLINE TRANSFER FROM SAVINGS XXXXXX4321", D::in, std::nullopt},
                      {"ONLINE TRANSFER TO CHECKING XXXXXX1234", D::out, std::nullopt},
                  });
}

TEST(ProposePayee, TheBanksOwnTextProposesNothing) {
  const auto now = records({rec("DM", "1", "9", "STARBUCKS #1234 SEATTLE WA", "", "3.95")});
  PayeeMemory m;
  m.index = index_payees(now, 2026);
  EXPECT_EQ(propose_payee(m, "STARBUCKS #1234 SEATTLE WA", Direction::out), std::nullopt);
  // Another store of it is another text: the earlier import's payee is proposed.
  EXPECT_EQ(propose_payee(m, "STARBUCKS #77 TACOMA WA", Direction::out),
            (PayeeProposal{{"STARBUCKS #1234 SEATTLE WA", ""}, PayeeSource::register_}));
}

// A possible duplicate needs a payee like the bank's text: a shared word,
// or a word of four letters or more that begins the other.
TEST(SimilarPayee, ASharedWordOrTheBeginningOfOne) {
  struct Case {
    const char* bank;
    const char* payee;
    bool similar;
  };
  const Case cases[] = {
      {"NETFLIX.COM 866-579-7172 CA", "Netflix", true},
      {"CITY OF SPRINGFIELD WATER DEPT", "Springfield Water", true},
      {"MAINTEN SVC", "Maintenance", true},  // four letters and more: a beginning
      {"AMZ MKTP US", "Amazon", false},      // AMZ: too short to be a beginning
      {"SHELL OIL 5744", "Shell", true},
      {"SHELL OIL", "Exxon", false},
      {"POS DEBIT 1234", "Debit card", false},  // the words every line of a kind has
      {"HULU", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(similar_payee(payee_words(c.bank, true), payee_words(c.payee, false)), c.similar)
        << c.bank << " / " << c.payee;
}

TEST(PayeeCompletions, MostRecentFirstEachPayeeOnce) {
  const auto r = records({
      rec("101", "1", "2", "Scouts", "CHR", "15.00"),
      rec("102", "1", "4", "Safeway", "FUD", "40.00"),
      rec("103", "1", "6", "SCOUTS", "CHR", "20.00"),
      rec("104", "1", "9", "Salvation Army", "CHR", "25.00"),
      rec("105", "", "", "Sam", "", ""),  // no date: older than every dated one
      rec("106", "1", "7", "Zoo", "FUN", "9.00"),
  });
  struct Case {
    const char* typed;
    // Index of a record to leave out, or -1 for none.
    int except;
    std::vector<int> found;
  };
  // For "s" the dates order records 3, 2, 1, then the undated 4; record 0 is missing because
  // SCOUTS in record 2 is the same payee, whatever the case, and newer. Leaving out record 2
  // brings record 0 back. With nothing typed every payee fits, and leaving out 5 removes Zoo.
  const Case cases[] = {
      {"s", -1, {3, 2, 1, 4}}, {"SA", -1, {3, 1, 4}}, {"sc", -1, {2}},
      {"sc", 2, {0}},          {"x", -1, {}},         {"", 5, {3, 2, 1, 4}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(payee_completions(r, 2026, c.typed, c.except), c.found) << c.typed << " " << c.except;
}

// In a register past 900 records a later date still counts before a later
// place: the 1/2 record first, though the 1/1 one stands 1,500 places on.
TEST(PayeeCompletions, ALaterDateBeatsALaterPlaceInALargeRegister) {
  std::vector<std::string> texts = {rec("101", "1", "2", "Ann Newer", "", "5.00")};
  texts.resize(1500, rec("DM", "1", "1", "", "", "1.00"));
  texts.push_back(rec("102", "1", "1", "Ann Older", "", "5.00"));
  EXPECT_EQ(payee_completions(records(texts), 2026, "ann"), (std::vector<int>{0, 1500}));
}

}  // namespace
}  // namespace tal
