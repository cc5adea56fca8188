// The page printer's model of the line printer (head, paper, control codes)
// and the rendering of a job as PDF through libharu.
#include <hpdf.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "pc/dynamic_library.h"
#include "pc/printer/pdf_pages.h"

namespace tal::pc {

namespace {

// The two papers, printable edge to edge: a character may stand anywhere on
// the sheet. A4 in units is rounded down so no cell reaches past the edge.
constexpr std::array<Paper, 2> kPapers = {{
    {"letter", "na_letter_8.5x11in", 612.0, 792.0, 10200, 13200},  // 8.5 x 11 in
    {"a4", "iso_a4_210x297mm", 595.276, 841.89, 9921, 14031},      // 210 x 297 mm
}};

// Offsets beyond ten inches either way put everything off the sheet.
constexpr int kOffsetLimit = 1000;

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool read_offset_number(std::string_view text, int& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value >= -kOffsetLimit && value <= kOffsetLimit;
}

}  // namespace

PageSetupResult read_page_setup(const char* paper, const char* offset) {
  PageSetupResult result{{kPapers[0]}, {}};
  if (paper != nullptr && *paper != '\0') {
    auto found = std::find_if(kPapers.begin(), kPapers.end(),
                              [&](const Paper& p) { return equal_ignoring_case(paper, p.name); });
    if (found == kPapers.end()) {
      result.error = std::string("TAL_PAPER=") + paper + " names no paper (letter or a4)";
      return result;
    }
    result.setup.paper = *found;
  }
  if (offset != nullptr && *offset != '\0') {
    std::string_view text = offset;
    auto comma = text.find(',');
    int x = 0, y = 0;
    if (comma == std::string_view::npos || !read_offset_number(text.substr(0, comma), x) ||
        !read_offset_number(text.substr(comma + 1), y)) {
      result.error = std::string("TAL_PRINT_OFFSET=") + offset +
                     " is not X,Y in hundredths of an inch (-1000 to 1000)";
      return result;
    }
    result.setup.offset_x = x;
    result.setup.offset_y = y;
  }
  return result;
}

namespace {

// Code page 437 to what Courier prints in WinAnsi: the same character where
// the font has it, else the nearest one (frames as | - + =, shades and
// blocks as #, Greek letters as their Latin counterparts). 00h-1Fh and 7Fh
// are control codes to the printer and never printed.
// clang-format off
constexpr std::array<uint8_t, 256> kWinAnsiForCp437 = {
    ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  // 00h controls
    ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  // 10h controls
    ' ',  '!',  '"',  '#',  '$',  '%',  '&',  '\'', '(',  ')',  '*',  '+',  ',',  '-',  '.',  '/',  // 20h
    '0',  '1',  '2',  '3',  '4',  '5',  '6',  '7',  '8',  '9',  ':',  ';',  '<',  '=',  '>',  '?',  // 30h
    '@',  'A',  'B',  'C',  'D',  'E',  'F',  'G',  'H',  'I',  'J',  'K',  'L',  'M',  'N',  'O',  // 40h
    'P',  'Q',  'R',  'S',  'T',  'U',  'V',  'W',  'X',  'Y',  'Z',  '[',  '\\', ']',  '^',  '_',  // 50h
    '`',  'a',  'b',  'c',  'd',  'e',  'f',  'g',  'h',  'i',  'j',  'k',  'l',  'm',  'n',  'o',  // 60h
    'p',  'q',  'r',  's',  't',  'u',  'v',  'w',  'x',  'y',  'z',  '{',  '|',  '}',  '~',  ' ',  // 70h, 7Fh DEL
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5, // 80h Ç ü é … Ä Å
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 'P',  0x83, // 90h É … ¥ ₧ ƒ
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAC, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB, // A0h á … ⌐ ¬ ½ ¼ ¡ « »
    '#',  '#',  '#',  '|',  '+',  '+',  '+',  '+',  '+',  '+',  '|',  '+',  '+',  '+',  '+',  '+',  // B0h ░ ▒ ▓ │ ┤ … ║ ╗ … ┐
    '+',  '+',  '+',  '+',  '-',  '+',  '+',  '+',  '+',  '+',  '+',  '+',  '+',  '=',  '+',  '+',  // C0h └ ┴ ┬ ├ ─ ┼ … ═ ╬ ╧
    '+',  '+',  '+',  '+',  '+',  '+',  '+',  '+',  '+',  '+',  '+',  '#',  '#',  '#',  '#',  '#',  // D0h ╨ … ┘ ┌ █ ▄ ▌ ▐ ▀
    'a',  0xDF, 'G',  'p',  'S',  's',  0xB5, 't',  'F',  'O',  'O',  'd',  '8',  'f',  'e',  'n',  // E0h α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    '=',  0xB1, '>',  '<',  '(',  ')',  0xF7, '~',  0xB0, 0xB7, 0xB7, 'v',  'n',  0xB2, '#',  ' ',  // F0h ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ NBSP
};
// clang-format on

void end_word(PageJob& job) {
  job.in_word = false;
}

// True when a line whose cells begin `line` forty-eighths below line 1 ends
// on the sheet.
bool line_fits(const PageSetup& setup, int line) {
  int top = setup.offset_y * kUnitsPerHundredth + line * kUnitsPer48th;
  return top + kCellHeightUnits <= setup.paper.height_units;
}

void next_sheet(PageJob& job) {
  ++job.page;
  job.line = 0;
}

void line_feed(PageJob& job, const PageSetup& setup) {
  job.line += job.spacing;
  if (!line_fits(setup, job.line)) next_sheet(job);
}

// The paper moves back, but never past the top of the sheet.
void reverse_line_feed(PageJob& job) {
  job.line = std::max(0, job.line - job.spacing);
}

void strike(PageJob& job, const PageSetup& setup, uint8_t byte) {
  if (!job.in_word) {
    job.in_word = true;
    ++job.word_count;
  }
  if (job.word_count <= 2) job.words[job.word_count - 1] += static_cast<char>(byte);

  int x = setup.offset_x * kUnitsPerHundredth + job.column * kUnitsPerColumn;
  int top = setup.offset_y * kUnitsPerHundredth + job.line * kUnitsPer48th;
  ++job.column;
  // A character whose cell is not wholly on the sheet is lost, as past a
  // carriage's margin.
  if (x < 0 || x + kUnitsPerColumn > setup.paper.width_units || top < 0 ||
      top + kCellHeightUnits > setup.paper.height_units)
    return;
  char glyph = static_cast<char>(kWinAnsiForCp437[byte]);
  if (!job.runs.empty()) {
    PrintedRun& last = job.runs.back();
    if (last.page == job.page && last.top == top &&
        last.x + static_cast<int>(last.text.size()) * kUnitsPerColumn == x) {
      last.text += glyph;
      return;
    }
  }
  job.runs.push_back({job.page, x, top, std::string(1, glyph)});
  job.last_inked_page = job.page;
}

bool all_digits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void feed_page_job(PageJob& job, const PageSetup& setup, uint8_t byte) {
  if (job.escape == 1) {
    job.escape = 0;
    if (byte == 0x0A) {
      reverse_line_feed(job);
    } else if (byte == 0x1E) {
      job.escape = 2;
    }
    // Any other ESC command is one this printer does not know: both bytes
    // are swallowed.
    return;
  }
  if (job.escape == 2) {
    // ESC RS n: n - 1 forty-eighths of an inch.
    job.escape = 0;
    job.spacing = byte > 1 ? byte - 1 : 0;
    return;
  }
  switch (byte) {
    case 0x1B:
      job.escape = 1;
      end_word(job);
      return;
    case 0x0D:
      job.column = 0;
      end_word(job);
      return;
    case 0x0A:
      line_feed(job, setup);
      end_word(job);
      return;
    case 0x0C:
      next_sheet(job);
      end_word(job);
      return;
    case 0x20:
    case 0xFF:
      ++job.column;
      end_word(job);
      return;
    default:
      break;
  }
  if (byte < 0x20 || byte == 0x7F) return;  // controls the printer ignores
  strike(job, setup, byte);
}

std::string infer_job_title(const PageJob& job) {
  if (job.words[0] == "Page" && all_digits(job.words[1])) return "tal listing";
  if (all_digits(job.words[0])) return "tal check " + job.words[0];
  return "tal check";
}

namespace {

// The functions of libharu the renderer uses, bound when the first PDF is made.
#define HARU_FUNCTIONS(X)     \
  X(HPDF_AddPage)             \
  X(HPDF_Free)                \
  X(HPDF_GetFont)             \
  X(HPDF_New)                 \
  X(HPDF_Page_BeginText)      \
  X(HPDF_Page_EndText)        \
  X(HPDF_Page_SetFontAndSize) \
  X(HPDF_Page_SetHeight)      \
  X(HPDF_Page_SetTextMatrix)  \
  X(HPDF_Page_SetWidth)       \
  X(HPDF_Page_ShowText)       \
  X(HPDF_ReadFromStream)      \
  X(HPDF_ResetStream)         \
  X(HPDF_SaveToStream)        \
  X(HPDF_SetCompressionMode)  \
  X(HPDF_SetInfoAttr)

struct Haru {
  TAL_LIBRARY_FUNCTIONS(HARU_FUNCTIONS)
};

// The library belongs to the process: opened once, on the first PDF.
const Haru* haru(std::string& error) {
  std::string why;
  const Haru* functions = process_library<Haru>("libhpdf-2.3.0.so", why);
  if (functions == nullptr) error = "the PDF library could not be loaded: " + why;
  return functions;
}

struct HaruError {
  HPDF_STATUS number = 0;
  HPDF_STATUS detail = 0;
};

void on_haru_error(HPDF_STATUS number, HPDF_STATUS detail, void* data) {
  auto* error = static_cast<HaruError*>(data);
  if (error->number == 0) *error = {number, detail};
}

double points(int units) {
  return units * 72.0 / kUnitsPerInch;
}

void draw_page(const Haru& api, HPDF_Page page, HPDF_Font font, const PageSetup& setup,
               const std::vector<PrintedRun>& runs, size_t& next, int page_index) {
  api.HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(setup.paper.width_points));
  api.HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(setup.paper.height_points));
  if (next >= runs.size() || runs[next].page != page_index) return;
  api.HPDF_Page_BeginText(page);
  api.HPDF_Page_SetFontAndSize(page, font, static_cast<HPDF_REAL>(kFontSizePoints));
  for (; next < runs.size() && runs[next].page == page_index; ++next) {
    const PrintedRun& run = runs[next];
    double baseline = setup.paper.height_points - (points(run.top) + kBaselineBelowTopPoints);
    // Each run placed absolutely, so no rounding accumulates along a page.
    api.HPDF_Page_SetTextMatrix(page, 1, 0, 0, 1, static_cast<HPDF_REAL>(points(run.x)),
                                static_cast<HPDF_REAL>(baseline));
    api.HPDF_Page_ShowText(page, run.text.c_str());
  }
  api.HPDF_Page_EndText(page);
}

}  // namespace

std::string render_pdf(const PageJob& job, const PageSetup& setup, std::string_view title,
                       std::string& error) {
  const Haru* library = haru(error);
  if (library == nullptr) return {};
  const Haru& api = *library;
  HaruError haru;
  HPDF_Doc pdf = api.HPDF_New(on_haru_error, &haru);
  if (pdf == nullptr) {
    error = "the PDF library could not start";
    return {};
  }
  api.HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
  std::string title_text(title);
  api.HPDF_SetInfoAttr(pdf, HPDF_INFO_TITLE, title_text.c_str());
  api.HPDF_SetInfoAttr(pdf, HPDF_INFO_CREATOR, "tal");
  // Courier is one of the PDF's standard fonts: every reader has it, and at
  // 12 points its advance of 600/1000 em is exactly a tenth of an inch.
  HPDF_Font font = api.HPDF_GetFont(pdf, "Courier", "WinAnsiEncoding");
  size_t next = 0;
  for (int page = 0; page <= job.last_inked_page && haru.number == 0; ++page)
    draw_page(api, api.HPDF_AddPage(pdf), font, setup, job.runs, next, page);

  std::string bytes;
  if (haru.number == 0 && api.HPDF_SaveToStream(pdf) == HPDF_OK) {
    api.HPDF_ResetStream(pdf);
    std::array<HPDF_BYTE, 8192> buffer;
    for (;;) {
      HPDF_UINT32 size = buffer.size();
      HPDF_STATUS status = api.HPDF_ReadFromStream(pdf, buffer.data(), &size);
      bytes.append(reinterpret_cast<const char*>(buffer.data()), size);
      if (status != HPDF_OK) break;  // HPDF_STREAM_EOF after the last bytes
    }
    if (haru.number == HPDF_STREAM_EOF) haru.number = 0;
  }
  if (haru.number != 0) {
    char text[64];
    std::snprintf(text, sizeof text, "the PDF library failed (error %04X, %u)",
                  static_cast<unsigned>(haru.number), static_cast<unsigned>(haru.detail));
    error = text;
    bytes.clear();
  }
  api.HPDF_Free(pdf);
  return bytes;
}

}  // namespace tal::pc
