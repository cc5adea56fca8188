// The page printer driven with the byte streams that the printing code sends
// (checks, a batch, a listing), each job read back from its PDF with poppler's
// pdftotext -bbox: every printed word at its exact place in points.
//
// Place arithmetic, with TAL_PRINT_OFFSET=X,Y in hundredths of an inch
// (0.72 point each): column c begins X * 0.72 + (c - 1) * 7.2 points from the
// left edge (10 columns to the inch); a line n forty-eighths of an inch below
// line 1 has its top Y * 0.72 + n * 1.5 points below the top edge (one line
// at 6 to the inch is 8/48 inch, 12 points). pdftotext gives a word's top as
// its baseline less Courier's ascender, which is where the page printer puts
// the top of the line; the word is 7.2 points wide a character and 9.432
// points high (ascender 629 and descender 157 thousandths of 12 points).
#include "pc/printer/pdf_pages.h"

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "pc/machine.h"

namespace tal::pc {
namespace {

namespace fs = std::filesystem;

// --- Reading a PDF back -------------------------------------------------

struct Word {
  int page;
  double x0, y0, x1, y1;
  std::string text;  // UTF-8
};

struct PdfText {
  std::string title;
  std::vector<std::pair<double, double>> pages;  // width, height in points
  std::vector<Word> words;
};

std::string unescape(std::string s) {
  static const std::pair<std::string, std::string> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, text] : kEntities)
    for (size_t at; (at = s.find(entity)) != std::string::npos;) s.replace(at, entity.size(), text);
  return s;
}

PdfText read_pdf(const std::string& path) {
  PdfText pdf;
  std::string command = "pdftotext -bbox '" + path + "' - 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return pdf;
  char buffer[4096];
  std::string out;
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    double a, b, c, d;
    if (auto at = line.find("<title>"); at != std::string::npos) {
      pdf.title = unescape(line.substr(at + 7, line.find("</title>") - at - 7));
    } else if (std::sscanf(line.c_str(), " <page width=\"%lf\" height=\"%lf\">", &a, &b) == 2) {
      pdf.pages.emplace_back(a, b);
    } else if (std::sscanf(line.c_str(),
                           " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">", &a, &b,
                           &c, &d) == 4) {
      size_t start = line.find('>') + 1;
      std::string text = unescape(line.substr(start, line.rfind("</word>") - start));
      pdf.words.push_back({static_cast<int>(pdf.pages.size()) - 1, a, b, c, d, text});
    }
  }
  return pdf;
}

size_t characters(const std::string& utf8) {
  return std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; });
}

// --- What should be printed where ---------------------------------------

// A word printed in `column` (from 1), `down` forty-eighths of an inch below
// line 1, on sheet `page` (from 0).
struct Place {
  int page;
  int column;
  int down;
  std::string text;
};

double column_x(const PageSetup& s, int column) {
  return s.offset_x * 0.72 + (column - 1) * 7.2;
}
double line_top(const PageSetup& s, int down) {
  return s.offset_y * 0.72 + down * 1.5;
}

constexpr double kNear = 0.01;  // the PDF's numbers are single precision

// How a PDF that went through CUPS may differ: its filters centre a page on
// media of another size (CUPS's A4 is 595 x 842 points, the page 595.276 x
// 841.89), and it carries a re-embedded Courier whose ascender pdftotext reads
// from the subset, so all tops differ by one amount below a point.
struct Through {
  double x_shift = 0;
  bool shared_top_shift = false;
};

// Every word where it belongs and nothing else.
void expect_places(const PdfText& pdf, const PageSetup& setup, std::vector<Place> expected,
                   Through through = {}) {
  bool shared_shift = through.shared_top_shift;
  std::vector<Word> words = pdf.words;
  std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
    return std::tie(a.page, a.y0, a.x0) < std::tie(b.page, b.y0, b.x0);
  });
  std::sort(expected.begin(), expected.end(), [](const Place& a, const Place& b) {
    return std::tie(a.page, a.down, a.column) < std::tie(b.page, b.down, b.column);
  });
  auto listing = [&] {
    std::string s;
    for (const Word& w : words)
      s += std::to_string(w.page) + " " + std::to_string(w.x0) + " " + std::to_string(w.y0) + " " +
           w.text + "\n";
    return s;
  };
  ASSERT_EQ(words.size(), expected.size()) << listing();
  double shift =
      shared_shift && !words.empty() ? words[0].y0 - line_top(setup, expected[0].down) : 0;
  EXPECT_LT(std::abs(shift), 1.0);
  for (size_t i = 0; i < words.size(); ++i) {
    const Word& w = words[i];
    const Place& p = expected[i];
    SCOPED_TRACE(p.text);
    EXPECT_EQ(w.text, p.text);
    EXPECT_EQ(w.page, p.page);
    EXPECT_NEAR(w.x0, column_x(setup, p.column) + through.x_shift, kNear);
    EXPECT_NEAR(w.x1, w.x0 + 7.2 * characters(w.text), kNear);
    EXPECT_NEAR(w.y0, line_top(setup, p.down) + shift, kNear);
    if (!shared_shift) {
      EXPECT_NEAR(w.y1, w.y0 + 9.432, kNear);
    }
  }
}

// Nothing printed outside its sheet, and every sheet of the paper's size.
void expect_on_sheets(const PdfText& pdf, const PageSetup& setup) {
  for (const auto& [width, height] : pdf.pages) {
    EXPECT_NEAR(width, setup.paper.width_points, kNear);
    EXPECT_NEAR(height, setup.paper.height_points, kNear);
  }
  for (const Word& w : pdf.words) {
    SCOPED_TRACE(w.text);
    ASSERT_GE(w.page, 0);
    EXPECT_GE(w.x0, 0);
    EXPECT_GE(w.y0, 0);
    EXPECT_LE(w.x1, pdf.pages[w.page].first);
    EXPECT_LE(w.y1, pdf.pages[w.page].second);
  }
}

// --- Byte streams as the printing code sends them -------------------------

std::string blanks(int n) {
  return std::string(n, ' ');
}
// ESC RS n: line spacing of n - 1 forty-eighths of an inch.
std::string rs(int n) {
  return std::string("\x1b\x1e") + static_cast<char>(n);
}
const std::string kReverseLf = "\x1b\n";

// Check 1042 of 25 September 1989 to ELECTRIC CO for 45.20, memo APRIL BILL,
// with the delivered layout: /GP /Y4, /VN 3 /HN 40, /VY 2 /HY 53, /VP 2
// /HP 5, /VA 0 /HA 45, /VD 2 /HD 5, /VM 4 /HM 5, /VX 4.
std::string delivered_check() {
  return "\n\n\n" + blanks(39) + "1042\r" +
         // The date text "September 25th, " (16) ends just before column 53.
         "\n\n" + blanks(53 - 16 - 1) + "September 25th, " + "1989\r" +  //
         "\n\n" + blanks(4) + "ELECTRIC CO\r" +                          //
         blanks(44) + "45.20\r" +                                        //
         "\n\n" + blanks(4) + "-- Forty-five & 20/100s --\r" +           //
         "\n\n\n\n" + blanks(4) + "APRIL BILL\r" +                       //
         "\n\n\n\n";
}

// Each line feed moves 8/48: the number on line 4 (24 below line 1), the date
// on line 6, payee and amount on line 8, the words on line 10, the memo on
// line 14.
std::vector<Place> delivered_check_places() {
  return {{0, 40, 24, "1042"},  {0, 37, 40, "September"}, {0, 47, 40, "25th,"},
          {0, 53, 40, "1989"},  {0, 5, 56, "ELECTRIC"},   {0, 14, 56, "CO"},
          {0, 45, 56, "45.20"}, {0, 5, 72, "--"},         {0, 8, 72, "Forty-five"},
          {0, 19, 72, "&"},     {0, 21, 72, "20/100s"},   {0, 29, 72, "--"},
          {0, 5, 104, "APRIL"}, {0, 11, 104, "BILL"}};
}

// A batch of two checks on a line-spacing printer, /DP /Y2, with /VN 100
// /HN 40, /VY -20 /HY 53, /VP 30 /HP 5, /VA 0 /HA 45, /VD 45 /HD 5,
// /VM -10 /HM 5, /VX 127 (form feed). A move of v forty-eighths is sent as
// 40/48 steps and one step of the rest, then the spacing back at 8/48.
std::string dp_batch() {
  std::string vn = rs(41) + "\n\n" + rs(21) + "\n" + rs(9);              // 40 + 40 + 20 down
  std::string vy = rs(21) + kReverseLf + rs(9);                          // 20 up
  std::string vp = rs(31) + "\n" + rs(9);                                // 30 down
  std::string vd = rs(41) + "\n" + rs(6) + "\n" + rs(9);                 // 40 + 5 down
  std::string vm = rs(11) + kReverseLf + rs(9);                          // 10 up
  return vn + blanks(39) + "1042\r" +                                    //
         vy + blanks(53 - 17 - 1) + "September 25th,  " + "89\r" +       //
         vp + blanks(4) + "ELECTRIC CO\r" + blanks(44) + "12345.67\r" +  //
         vd + blanks(4) + "*****$12,345.67*****\r" +                     //
         vm + blanks(4) + "APRIL BILL\r" + "\f" +                        //
         vn + blanks(39) + "1043\r" +                                    //
         vy + blanks(53 - 14 - 1) + "October 1st,  " + "89\r" +          //
         vp + blanks(4) + "GAS CO\r" + blanks(44) + "7.05\r" +           //
         vd + blanks(4) + "-- Seven & 05/100s --\r" +                    //
         vm + blanks(4) + "\r" + "\f";
}

// Number at 100 below line 1, date at 100 - 20 = 80, payee and amount at
// 80 + 30 = 110, the amount in words at 110 + 45 = 155, the memo at
// 155 - 10 = 145; the form feed puts the second check on the second sheet,
// and the last one leaves no empty sheet behind.
std::vector<Place> dp_batch_places() {
  return {{0, 40, 100, "1042"},     {0, 36, 80, "September"},
          {0, 46, 80, "25th,"},     {0, 53, 80, "89"},
          {0, 5, 110, "ELECTRIC"},  {0, 14, 110, "CO"},
          {0, 45, 110, "12345.67"}, {0, 5, 155, "*****$12,345.67*****"},
          {0, 5, 145, "APRIL"},     {0, 11, 145, "BILL"},
          {1, 40, 100, "1043"},     {1, 39, 80, "October"},
          {1, 47, 80, "1st,"},      {1, 53, 80, "89"},
          {1, 5, 110, "GAS"},       {1, 9, 110, "CO"},
          {1, 45, 110, "7.05"},     {1, 5, 155, "--"},
          {1, 8, 155, "Seven"},     {1, 14, 155, "&"},
          {1, 16, 155, "05/100s"},  {1, 24, 155, "--"}};
}

// A listing line: the texts at their columns in a line of 76, then CR LF.
std::string row(std::initializer_list<std::pair<int, std::string>> fields) {
  std::string line = blanks(76);
  for (const auto& [column, text] : fields) line.replace(column - 1, text.size(), text);
  return line + "\r\n";
}

std::string heading(int page) {
  return "\r\n" + blanks(70) + "Page " + std::to_string(page) + "\r\n" + blanks(5) +
         "CHECKS.26 on 9/25/89\r\n\r\n";
}

std::string check_row(int i) {
  return row({{8, std::to_string(100 + i)},
              {14, "4-9"},
              {20, "RENT {RNT}"},
              {57, "10.00"},
              {71, std::to_string(1000 - 10 * i) + ".00"}});
}

// A full listing with /PS 14: a deposit and eleven checks of 10.00. Page 1
// holds the heading (4 lines) and 10 records; page 2 the heading, two
// records, an empty line, the statement line, and the category section
// (7 + 1 code + 4 < 14), then the closing form feed.
std::string two_page_listing() {
  std::string s = heading(1) +
                  row({{8, "DEP"}, {14, "4-1"}, {20, "SALARY"}, {54, "+1000.00"}, {70, "1000.00"}});
  for (int i = 1; i <= 9; ++i) s += check_row(i);
  s += "\f" + heading(2) + check_row(10) + check_row(11);
  s += "\r\n" + row({{32, "The last statement balance should be --> 0.00"}});
  s += "\r\n\r\n" + blanks(61) + "CATEGORY TOTALS\r\n\r\n";
  s += blanks(61) + "RNT" + "     -110.00" + "\r\n";
  return s + "\f";
}

std::vector<Place> two_page_listing_places() {
  std::vector<Place> p;
  // Line n of a page is (n - 1) * 8 below line 1.
  auto at = [](int line) { return (line - 1) * 8; };
  for (int page = 0; page < 2; ++page) {
    p.insert(p.end(), {{page, 71, at(2), "Page"},
                       {page, 76, at(2), std::to_string(page + 1)},
                       {page, 6, at(3), "CHECKS.26"},
                       {page, 16, at(3), "on"},
                       {page, 19, at(3), "9/25/89"}});
  }
  p.insert(p.end(), {{0, 8, at(5), "DEP"},
                     {0, 14, at(5), "4-1"},
                     {0, 20, at(5), "SALARY"},
                     {0, 54, at(5), "+1000.00"},
                     {0, 70, at(5), "1000.00"}});
  for (int i = 1; i <= 11; ++i) {
    int page = i <= 9 ? 0 : 1;
    int line = i <= 9 ? 5 + i : 5 + (i - 10);
    p.insert(p.end(), {{page, 8, at(line), std::to_string(100 + i)},
                       {page, 14, at(line), "4-9"},
                       {page, 20, at(line), "RENT"},
                       {page, 25, at(line), "{RNT}"},
                       {page, 57, at(line), "10.00"},
                       {page, 71, at(line), std::to_string(1000 - 10 * i) + ".00"}});
  }
  // Statement on line 8 of page 2, 45 characters ending in column 76.
  const std::pair<int, std::string> statement[] = {
      {32, "The"},    {36, "last"}, {41, "statement"}, {51, "balance"},
      {59, "should"}, {66, "be"},   {69, "-->"},       {73, "0.00"}};
  for (const auto& [column, text] : statement) p.push_back({1, column, at(8), text});
  p.insert(p.end(), {{1, 62, at(11), "CATEGORY"},
                     {1, 71, at(11), "TOTALS"},
                     {1, 62, at(13), "RNT"},
                     {1, 70, at(13), "-110.00"}});
  return p;
}

// --- Driving the printer --------------------------------------------------

// One job as the system prints it: the status asked before every byte.
void print_job(PrinterDevice& printer, std::string_view bytes, std::string_view title = {}) {
  if (!title.empty()) printer.begin_job(title);
  for (unsigned char byte : bytes) {
    ASSERT_EQ(printer.status(), kPrinterReady);
    printer.write(byte);
  }
  printer.end_job();
}

class PagePrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/tal-page-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // Prints one job to a new PDF file and reads it back.
  PdfText print_to_pdf(std::string_view bytes, const PageSetupResult& setup,
                       std::string_view title = {}) {
    std::string file = path("job.pdf");
    fs::remove(file);
    auto printer = make_page_printer("pdf:" + file, setup);
    print_job(*printer, bytes, title);
    EXPECT_TRUE(printer->failures().empty());
    return read_pdf(file);
  }

  std::string dir_;
};

const PageSetupResult kLetter = read_page_setup(nullptr, nullptr);

// --- Checks and listings --------------------------------------------------

struct SetupCase {
  const char* paper;
  const char* offset;
};

// The same check on both papers and with an offset: everything moves by the
// offset, nothing is scaled.
TEST_F(PagePrinterTest, DeliveredCheckLandsAtItsColumnsAndLines) {
  for (SetupCase c :
       {SetupCase{nullptr, nullptr}, SetupCase{"a4", "50,100"}, SetupCase{"LETTER", "0,0"}}) {
    SCOPED_TRACE(std::string(c.paper ? c.paper : "-") + " " + (c.offset ? c.offset : "-"));
    PageSetupResult setup = read_page_setup(c.paper, c.offset);
    ASSERT_EQ(setup.error, "");
    PdfText pdf = print_to_pdf(delivered_check(), setup);
    ASSERT_EQ(pdf.pages.size(), 1u);
    expect_on_sheets(pdf, setup.setup);
    expect_places(pdf, setup.setup, delivered_check_places());
    EXPECT_EQ(pdf.title, "tal check 1042");
  }
}

TEST_F(PagePrinterTest, LineSpacingMovesReverseFeedsAndFormFeedsOfABatch) {
  std::string file = path("batch.pdf");
  auto printer = make_page_printer("pdf:" + file, kLetter);
  printer->begin_job("tal batch");
  printer->begin_job("tal check 1042");  // the batch's first check
  print_job(*printer, dp_batch());
  PdfText pdf = read_pdf(file);
  EXPECT_EQ(pdf.pages.size(), 2u);
  expect_on_sheets(pdf, kLetter.setup);
  expect_places(pdf, kLetter.setup, dp_batch_places());
  EXPECT_EQ(pdf.title, "tal batch");
}

TEST_F(PagePrinterTest, TwoPageListingBreaksAtItsFormFeed) {
  for (const char* paper : {"letter", "a4"}) {
    SCOPED_TRACE(paper);
    PageSetupResult setup = read_page_setup(paper, nullptr);
    PdfText pdf = print_to_pdf(two_page_listing(), setup);
    EXPECT_EQ(pdf.pages.size(), 2u);  // the closing form feed leaves no empty sheet
    expect_on_sheets(pdf, setup.setup);
    expect_places(pdf, setup.setup, two_page_listing_places());
    EXPECT_EQ(pdf.title, "tal listing");
  }
}

// --- The page model's edges -----------------------------------------------

struct ModelCase {
  const char* name;
  const char* paper;
  const char* offset;
  std::string bytes;
  size_t pages;
  std::vector<Place> places;
};

TEST_F(PagePrinterTest, HeadAndPaperAtTheEdgesOfTheSheet) {
  const ModelCase cases[] = {
      // Letter at offset 25: line 64 (63 lines below line 1) has its top at
      // 18 + 63 * 12 = 774 and ends at 786 <= 792; line 65 would end at 798,
      // so the line feed to it goes to the top of the next sheet (and keeps
      // the column).
      {"letter bottom",
       nullptr,
       nullptr,
       std::string(63, '\n') + "A\nB",
       2,
       {{0, 1, 63 * 8, "A"}, {1, 2, 0, "B"}}},
      // A4 is 841.89 high: line 68 ends at 18 + 67 * 12 + 12 = 834, line 69
      // would end at 846.
      {"a4 bottom",
       "a4",
       nullptr,
       std::string(67, '\n') + "A\nB",
       2,
       {{0, 1, 67 * 8, "A"}, {1, 2, 0, "B"}}},
      // One inch down (72): line 60 ends at 72 + 59 * 12 + 12 = 792.
      {"offset bottom",
       nullptr,
       "25,100",
       std::string(59, '\n') + "A\nB",
       2,
       {{0, 1, 59 * 8, "A"}, {1, 2, 0, "B"}}},
      // Column 82 begins at 18 + 81 * 7.2 = 601.2 and ends at 608.4 <= 612;
      // column 83 would end at 615.6 and is lost, as is all past it.
      {"letter right edge",
       nullptr,
       nullptr,
       std::string(90, 'X'),
       1,
       {{0, 1, 0, std::string(82, 'X')}}},
      // A4 is 595.276 wide: column 80 ends at 18 + 80 * 7.2 = 594.
      {"a4 right edge", "a4", nullptr, std::string(90, 'X'), 1, {{0, 1, 0, std::string(80, 'X')}}},
      // At -10,-10 column 1 and line 1 begin 7.2 points outside the sheet
      // and are lost; column 2 and line 2 begin at 0 and 4.8.
      {"negative offset", nullptr, "-10,-10", "AB\r\nCD", 1, {{0, 2, 8, "D"}}},
      // Reverse line feeds stop at the top of the sheet.
      {"reverse feed at the top",
       nullptr,
       nullptr,
       "A\n" + kReverseLf + kReverseLf + "B",
       1,
       {{0, 1, 0, "AB"}}},
      // ESC RS 13: 12/48 a line feed until changed; CR back to column 1.
      {"line spacing",
       nullptr,
       nullptr,
       rs(13) + "X\n\rY\nZ" + rs(1) + "\n\rW",
       1,
       {{0, 1, 0, "X"}, {0, 1, 12, "Y"}, {0, 2, 24, "Z"}, {0, 1, 24, "W"}}},
      // Two form feeds leave an empty sheet between.
      {"form feeds", nullptr, nullptr, "A\f\fB", 3, {{0, 1, 0, "A"}, {2, 2, 0, "B"}}},
      // Controls the system never sends move nothing; an unknown ESC command
      // is swallowed whole.
      {"other controls", nullptr, nullptr, "A\a\tB\x1bQC\x7f\x01", 1, {{0, 1, 0, "ABC"}}},
      // Code page 437 as the nearest characters Courier has.
      {"code page 437",
       nullptr,
       nullptr,
       "Caf\x82 \xAE\xAF \xC4\xB3\xC5\xCD \x9C"
       "5 \xF8\xFD \xE0\xE1",
       1,
       {{0, 1, 0, "Café"},
        {0, 6, 0, "«»"},
        {0, 9, 0, "-|+="},
        {0, 14, 0, "£5"},
        {0, 17, 0, "°²"},
        {0, 20, 0, "aß"}}},
  };
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(c.name);
    PageSetupResult setup = read_page_setup(c.paper, c.offset);
    ASSERT_EQ(setup.error, "");
    PdfText pdf = print_to_pdf(c.bytes, setup);
    EXPECT_EQ(pdf.pages.size(), c.pages);
    expect_on_sheets(pdf, setup.setup);
    expect_places(pdf, setup.setup, c.places);
  }
}

TEST(PageSetup, ReadsPaperAndOffset) {
  struct Case {
    const char* paper;
    const char* offset;
    const char* name;
    int x, y;
    const char* error;
  };
  const Case cases[] = {
      {nullptr, nullptr, "letter", 25, 25, ""},
      {"", "", "letter", 25, 25, ""},
      {"A4", "0,-40", "a4", 0, -40, ""},
      {"letter", "1000,-1000", "letter", 1000, -1000, ""},
      {"legal", nullptr, "letter", 25, 25, "TAL_PAPER=legal names no paper (letter or a4)"},
      {nullptr, "25", "letter", 25, 25,
       "TAL_PRINT_OFFSET=25 is not X,Y in hundredths of an inch (-1000 to 1000)"},
      {nullptr, "1,2,3", "letter", 25, 25,
       "TAL_PRINT_OFFSET=1,2,3 is not X,Y in hundredths of an inch (-1000 to 1000)"},
      {nullptr, "1001,0", "letter", 25, 25,
       "TAL_PRINT_OFFSET=1001,0 is not X,Y in hundredths of an inch (-1000 to 1000)"},
      {nullptr, " 5,5", "letter", 25, 25,
       "TAL_PRINT_OFFSET= 5,5 is not X,Y in hundredths of an inch (-1000 to 1000)"},
  };
  for (const Case& c : cases) {
    PageSetupResult r = read_page_setup(c.paper, c.offset);
    EXPECT_EQ(r.error, c.error);
    if (*c.error != '\0') continue;
    EXPECT_STREQ(r.setup.paper.name, c.name);
    EXPECT_EQ(r.setup.offset_x, c.x);
    EXPECT_EQ(r.setup.offset_y, c.y);
  }
}

// --- Files, failures, titles ----------------------------------------------

TEST(PagePrinterPaths, NumberedNamesGoBeforeTheExtension) {
  EXPECT_EQ(numbered_path("checks.pdf", 1), "checks.pdf");
  EXPECT_EQ(numbered_path("checks.pdf", 2), "checks-2.pdf");
  EXPECT_EQ(numbered_path("/a/b.d/checks", 3), "/a/b.d/checks-3");
  EXPECT_EQ(numbered_path("/a/.pdf", 2), "/a/.pdf-2");
  EXPECT_EQ(numbered_path("out.tar.pdf", 12), "out.tar-12.pdf");
}

TEST_F(PagePrinterTest, EveryJobIsANewFileAndNoneIsOverwritten) {
  std::string first = path("checks.pdf");
  { std::ofstream(first) << "mine"; }
  auto printer = make_page_printer("pdf:" + first, kLetter);
  print_job(*printer, delivered_check());
  print_job(*printer, two_page_listing());
  std::ifstream kept(first);
  std::string content((std::istreambuf_iterator<char>(kept)), {});
  EXPECT_EQ(content, "mine");
  EXPECT_EQ(read_pdf(path("checks-2.pdf")).title, "tal check 1042");
  EXPECT_EQ(read_pdf(path("checks-3.pdf")).title, "tal listing");
  EXPECT_FALSE(fs::exists(path("checks-4.pdf")));
  EXPECT_TRUE(printer->failures().empty());
}

TEST_F(PagePrinterTest, JobEndedBeforeAnyInkLeavesNoFile) {
  auto printer = make_page_printer("pdf:" + path("checks.pdf"), kLetter);
  print_job(*printer, "\n\n\n" + blanks(39));  // ESCAPE before the number
  EXPECT_TRUE(fs::is_empty(dir_));
  // What was printed before ESCAPE stays printed.
  print_job(*printer, "\n\n\n" + blanks(39) + "10");
  PdfText pdf = read_pdf(path("checks.pdf"));
  expect_places(pdf, kLetter.setup, {{0, 40, 24, "10"}});
  EXPECT_TRUE(printer->failures().empty());
}

TEST_F(PagePrinterTest, UnwritablePathIsANotReadyPrinterUntilItCanBeWritten) {
  std::string file = path("sub/checks.pdf");
  auto printer = make_page_printer("pdf:" + file, kLetter);
  printer->begin_job("tal check 1042");
  EXPECT_NE(printer->status() & kPrinterReady, kPrinterReady);
  printer->end_job();  // ESCAPE
  ASSERT_EQ(printer->failures(),
            std::vector<std::string>{"tal check 1042 was not printed: cannot create " + file +
                                     ": No such file or directory"});
  // The next job waits while the folder is missing and goes on once it is
  // there.
  EXPECT_NE(printer->status(), kPrinterReady);
  fs::create_directory(path("sub"));
  print_job(*printer, delivered_check());
  expect_places(read_pdf(file), kLetter.setup, delivered_check_places());
  EXPECT_EQ(printer->failures().size(), 1u);
}

TEST_F(PagePrinterTest, UnreadableSettingMakesThePrinterNotReady) {
  auto printer = make_page_printer("pdf:" + path("x.pdf"), read_page_setup("legal", nullptr));
  printer->begin_job("tal listing");
  EXPECT_NE(printer->status(), kPrinterReady);
  printer->end_job();
  EXPECT_EQ(printer->failures(),
            std::vector<std::string>{
                "tal listing was not printed: TAL_PAPER=legal names no paper (letter or a4)"});
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST(PagePrinterCups, NoServerIsANotReadyPrinter) {
  auto printer = make_page_printer("lp:Office", kLetter, "/nonexistent/cups.sock");
  EXPECT_NE(printer->status(), kPrinterReady);
  EXPECT_NE(printer->status(), kPrinterReady);  // asked again within the second: same answer
  printer->end_job();
  EXPECT_EQ(printer->failures(),
            std::vector<std::string>{
                "tal check was not printed: no CUPS server answers at /nonexistent/cups.sock"});
}

TEST(PagePrinterSettings, OnlyPdfAndLpFormsArePagePrinters) {
  EXPECT_EQ(make_page_printer("tal.prn", kLetter), nullptr);
  EXPECT_EQ(make_page_printer("|lp -d Office", kLetter), nullptr);
  EXPECT_NE(make_page_printer("pdf:x.pdf", kLetter), nullptr);
  EXPECT_NE(make_page_printer("lp:", kLetter), nullptr);
}

// --- Against a real CUPS (the e2e test cups_test.sh sets it up) -------------

// Waits until the queue has no job left to do.
bool queue_idle(const std::string& queue) {
  for (int i = 0; i < 600; ++i) {
    cups_job_t* jobs = nullptr;
    int active = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(active, jobs);
    if (active == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// The title of the queue's newest finished job.
std::string last_job_title(const std::string& queue) {
  cups_job_t* jobs = nullptr;
  int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_COMPLETED);
  std::string title;
  int newest = 0;
  for (int i = 0; i < count; ++i)
    if (jobs[i].id > newest) {
      newest = jobs[i].id;
      title = jobs[i].title;
    }
  cupsFreeJobs(count, jobs);
  return title;
}

std::vector<std::string> pdf_files(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".pdf") files.push_back(entry.path());
  return files;
}

TEST(PagePrinterCups, JobsArriveInTheQueueAtTheSamePlaces) {
  const char* queue = std::getenv("TAL_TEST_CUPS_QUEUE");
  const char* out = std::getenv("TAL_TEST_CUPS_OUT");
  if (queue == nullptr || out == nullptr) GTEST_SKIP() << "no CUPS queue set up (cups_test.sh)";
  for (const auto& f : pdf_files(out)) fs::remove(f);

  // A queue that does not exist: not ready, told afterwards.
  auto missing = make_page_printer("lp:NoSuchQueue", kLetter);
  EXPECT_NE(missing->status(), kPrinterReady);
  missing->end_job();
  EXPECT_EQ(missing->failures(),
            std::vector<std::string>{"tal check was not printed: CUPS has no printer NoSuchQueue"});

  struct Job {
    std::string setting;
    const char* paper;
    std::string bytes;
    std::vector<Place> places;
    size_t pages;
    const char* title;
  };
  const Job jobs[] = {
      {std::string("lp:") + queue, nullptr, delivered_check(), delivered_check_places(), 1,
       "tal check 1042"},
      {"lp:", "a4", two_page_listing(), two_page_listing_places(), 2,
       "tal listing"},  // the default queue
  };
  for (const Job& job : jobs) {
    SCOPED_TRACE(job.setting);
    PageSetupResult setup = read_page_setup(job.paper, nullptr);
    auto printer = make_page_printer(job.setting, setup);
    print_job(*printer, job.bytes);
    EXPECT_EQ(printer->failures(), std::vector<std::string>{});
    ASSERT_TRUE(queue_idle(queue));
    EXPECT_EQ(last_job_title(queue), job.title);
    std::vector<std::string> files = pdf_files(out);
    ASSERT_EQ(files.size(), 1u);
    PdfText pdf = read_pdf(files[0]);
    EXPECT_EQ(pdf.pages.size(), job.pages);
    // cups-pdf gives whole points: A4 comes back as 595 x 842.
    for (auto& [width, height] : pdf.pages) {
      EXPECT_NEAR(width, setup.setup.paper.width_points, 0.5);
      EXPECT_NEAR(height, setup.setup.paper.height_points, 0.5);
    }
    ASSERT_FALSE(pdf.pages.empty());
    double centring = (pdf.pages[0].first - setup.setup.paper.width_points) / 2;
    expect_places(pdf, setup.setup, job.places, {centring, true});
    fs::remove(files[0]);
  }
}

}  // namespace
}  // namespace tal::pc
