#include "editor/editor.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <span>
#include <string_view>

#include "app/tal.h"
#include "payees/payees.h"
#include "pc/cp437.h"
#include "pc/keymap.h"
#include "register/dates.h"

namespace tal {

using pc::operator""_cp;

namespace {

// Keys recognised by scan code besides those of screen/keys.h.
constexpr uint8_t kScanMinus = 0x0C;  // "-" and "_"; keypad minus arrives as this key
constexpr uint8_t kScanPlus = 0x0D;   // "=" and "+"; keypad plus arrives as this key
constexpr uint8_t kScanBackspace = 0x0E;

// ---------------------------------------------------------------------------
// Help tables, one per field. Condition bits: first 4000h, last 8000h, the
// rest record status bits that hide the entry. Every table but the Mark
// table begins with the same three entries.

// ESCAPE, editing a register record
constexpr HelpEntry kEscapeRecord{kHelpFirst | STATUS_TEMPLATE, kScanEscape,
                                  "       ESCAPE when record is complete and correct       "};
// ESCAPE, filling in the search template
constexpr HelpEntry kEscapeSearch{STATUS_REGISTER, kScanEscape,
                                  "   ESCAPE when search fields are complete and correct   "};
constexpr HelpEntry kEnterNext{0x0000, 0x00,
                               "           ENTER to next field of this record           "};

constexpr HelpEntry kNumberHelp[] = {
    kEscapeRecord,
    kEscapeSearch,
    kEnterNext,
    {0x0000, 0x00, "             DIGITS to enter a check number             "},
    // TAB: the next sequential number, never in the template
    {STATUS_TEMPLATE, kScanTab, "  TAB to enter the next sequential number and continue  "},
    {0x0000, kScanD, "   «D» to enter \"DEP\" and continue onto the next field  "_cp},
    {0x0000, kScanMinus, "   «-» to enter \"DM\" and continue onto the next field   "_cp},
    {kHelpLast, kScanPlus, "   «+» to enter \"CM\" and continue onto the next field   "_cp},
};

constexpr HelpEntry kMonthHelp[] = {
    kEscapeRecord,
    kEscapeSearch,
    kEnterNext,
    {STATUS_TEMPLATE, kScanTab, "     TAB to copy the month from the previous record     "},
    {0x0000, kScanC, "             «C» to take month from computer            "_cp},
    {kHelpLast, 0x00, "               DIGITS to specify the month              "},
};

constexpr HelpEntry kDayHelp[] = {
    kEscapeRecord,
    kEscapeSearch,
    kEnterNext,
    {STATUS_TEMPLATE, kScanTab, "      TAB to copy the day from the previous record      "},
    {0x0000, kScanC, "             «C» to take day from computer              "_cp},
    {kHelpLast, 0x00, "                DIGITS to specify the day               "},
};

constexpr HelpEntry kPayeeHelp[] = {
    kEscapeRecord,
    kEscapeSearch,
    kEnterNext,
    // for checks only
    {STATUS_NOT_CHECK, 0x00, "               ANY─TEXT to describe payee               "_cp},
    // for every other record
    {kHelpLast | STATUS_CHECK, 0x00, "               ANY─TEXT to describe record              "_cp},
};

// The Category table as delivered; entry 4 gets the last listed category
// between its quotes at run time.
constexpr HelpEntry kCategoryHelp[] = {
    kEscapeRecord,
    kEscapeSearch,
    kEnterNext,
    // TAB: only once the category totals have listed a category
    {STATUS_NO_TAB_CATEGORY, kScanTab,
     "                      TAB for \"~~~\"                     "},
    {kHelpLast, 0x00, "                  ANY─TEXT for category                 "_cp},
};
constexpr int kCategoryTabEntry = 3;
constexpr size_t kCategoryQuote = kCategoryHelp[kCategoryTabEntry].text.find('"') + 1;
static_assert(kCategoryHelp[kCategoryTabEntry].text.substr(kCategoryQuote, 4) == "~~~\"");

constexpr HelpEntry kAmountHelp[] = {
    kEscapeRecord,
    kEscapeSearch,
    kEnterNext,
    // for checks only
    {STATUS_NOT_CHECK, 0x00, "      DIGITS─and─POINT to specify the check amount      "_cp},
    // for every other record
    {kHelpLast | STATUS_CHECK, 0x00, "      DIGITS─and─POINT to specify the record amount     "_cp},
};

constexpr HelpEntry kMemoHelp[] = {
    kEscapeRecord,
    kEscapeSearch,
    kEnterNext,
    {kHelpLast, 0x00, "                    ANY─TEXT for memo                   "_cp},
};

constexpr HelpEntry kMarkHelp[] = {
    {kHelpFirst, kScanEscape, "       ESCAPE when record is complete and correct       "},
    {0x0000, 0x00, "           ENTER to next field of this record           "},
    // «E»: only while there is a mark to erase
    {kHelpLast | STATUS_UNMARKED, kScanE,
     "                   «E» to erase mark                    "_cp},
};

// Every text is 56 characters; each table is marked first and last at its ends.
constexpr bool well_formed(std::span<const HelpEntry> table) {
  for (const HelpEntry& e : table)
    if (e.text.size() != kHelpTextSize) return false;
  return (table.front().condition & kHelpFirst) && (table.back().condition & kHelpLast);
}
static_assert(well_formed(kNumberHelp));
static_assert(well_formed(kMonthHelp));
static_assert(well_formed(kDayHelp));
static_assert(well_formed(kPayeeHelp));
static_assert(well_formed(kCategoryHelp));
static_assert(well_formed(kAmountHelp));
static_assert(well_formed(kMemoHelp));
static_assert(well_formed(kMarkHelp));
static_assert(std::tuple_size_v<decltype(EditorState::category_help)> == std::size(kCategoryHelp));

// ---------------------------------------------------------------------------
// The fields in the order ENTER visits them, with their display labels.

enum EditField {
  kNumberField,
  kMonthField,
  kDayField,
  kPayeeField,
  kCategoryField,
  kAmountField,
  kMemoField,
  kMarkField
};

struct FieldPlace {
  Field field;
  Pos label_at;
  std::string_view label;  // for Payee/Note chosen by the record kind
  std::span<const HelpEntry> help;
  std::string_view full;  // row 23 when a key finds no room left
};

constexpr FieldPlace kFieldPlaces[] = {
    {kNumber, {14, 13}, " Number ", kNumberHelp, "NUMBER IS FULL"},          // row 14, cells 21-25
    {kMonth, {14, 49}, " Month ", kMonthHelp, "MONTH IS FULL"},              // row 14, cells 56-57
    {kDay, {14, 58}, " Day ", kDayHelp, "DAY IS FULL"},                      // row 14, cells 63-64
    {kPayee, {16, 13}, " Payee  ", kPayeeHelp, "PAYEE IS FULL"},             // row 16, cells 21-47
    {kCategory, {16, 52}, " Category ", kCategoryHelp, "CATEGORY IS FULL"},  // row 16, cells 62-64
    {kAmount, {18, 13}, " Amount ", kAmountHelp, "AMOUNT IS FULL"},          // row 18, cells 21-30
    {kMemo, {18, 33}, " Memo ", kMemoHelp, "MEMO IS FULL"},                  // row 18, cells 39-55
    {kMark, {18, 58}, " Mark ", kMarkHelp, "MARK IS FULL"},                  // row 18, cell 64
};
static_assert(std::size(kFieldPlaces) == 8);

constexpr std::string_view kPayeeLabel = " Payee  ";
constexpr std::string_view kNoteLabel = " Note   ";
constexpr Pos kPayeeLabelAt{16, 13};
constexpr std::string_view kNoteFull = "NOTE IS FULL";

// "DEP", "DM" and "CM" over the whole Number field.
constexpr std::string_view kDeposit = "DEP\xFF\xFF";
constexpr std::string_view kDebitMemo = "DM\xFF\xFF\xFF";
constexpr std::string_view kCreditMemo = "CM\xFF\xFF\xFF";
static_assert(kDeposit.size() == kNumber.width && kDebitMemo.size() == kNumber.width &&
              kCreditMemo.size() == kNumber.width);

// The largest amount: it stands for an amount that did not fit.
constexpr std::string_view kLargestAmount = "9999999.99";
static_assert(kLargestAmount.size() == kAmount.width);

// /KC: upper case for Payee/Note and Memo (1, 3), for Category (2, 3).
constexpr uint8_t kKeyCaseText = 1;
constexpr uint8_t kKeyCaseCategory = 2;

// How a key leaves a field: it stays, goes on as ENTER does, or ends the editing.
enum class Outcome { stay, next, end };

bool searching(const StoreState& s) {
  return s.current == kTemplatePosition;
}

std::string_view payee_label(const StoreState& s) {
  return is_digit(current_record(s)[kNumber.offset]) ? kPayeeLabel : kNoteLabel;
}

// The words on row 23 for a refused key.
constexpr std::string_view kNothingToErase = "NOTHING TO ERASE";
constexpr std::string_view kNoTabInSearch = "TAB IS NOT USED IN A SEARCH";
constexpr std::string_view kNumberKeys = "ONLY DIGITS, TAB, D, - OR +";
constexpr std::string_view kKindWhole = "DEP, DM AND CM ARE ERASED WHOLE: CTRL-U";
constexpr std::string_view kDateKeys = "ONLY DIGITS, TAB OR C";
constexpr std::string_view kNoMonth = "NO SUCH MONTH";
constexpr std::string_view kNoDay = "NO SUCH DAY IN THAT MONTH";
constexpr std::string_view kTextKeys = "NOT A CHARACTER THIS FIELD TAKES";
constexpr std::string_view kNoCategoryListed = "NO CATEGORY LISTED YET: T LISTS THEM";
constexpr std::string_view kNoPayeeBegins = "NO PAYEE BEGINS WITH ";
constexpr std::string_view kNoPayeeBefore = "NO PAYEE USED BEFORE";
constexpr std::string_view kAmountKeys = "ONLY DIGITS AND ONE POINT";
constexpr std::string_view kTwoDecimals = "ONLY TWO DIGITS AFTER THE POINT";
constexpr std::string_view kLeadingZero = "BELOW ONE BEGINS WITH THE POINT";
// Money the other way is another kind of record, never a negative amount.
constexpr std::string_view kNoMinus = "NO MINUS: MONEY IN IS A DEP OR CM, MONEY OUT A CHECK OR DM";
constexpr std::string_view kMarkKeys = "ONLY ENTER, ESCAPE OR E";

Outcome refuse(Tal& t, std::string_view words) {
  refuse_key(t, words);
  return Outcome::stay;
}

Outcome refuse_full(Tal& t, EditField f) {
  if (f == kPayeeField && payee_label(t.store) == kNoteLabel) return refuse(t, kNoteFull);
  return refuse(t, kFieldPlaces[f].full);
}

void erase_field(Tal& t) {
  while (field_erase(t)) {
  }
}

void put_all(Tal& t, std::string_view text) {
  for (char c : text) field_put(t, static_cast<uint8_t>(c));
}

// The next check number after the nearest earlier check: one more, with the
// same length and leading zeros ("099" gives "100", five nines give zeros).
std::string_view next_sequential_number(const StoreState& s, std::array<char, 6>& buffer) {
  int p = s.current - kRecordSize;
  while (p >= s.first && !is_digit(s.area[p])) p -= kRecordSize;
  buffer.back() = '\0';
  int at = kNumber.width;
  if (p < s.first) {
    buffer[--at] = '1';
    return {buffer.data() + at, 1};
  }
  const uint8_t* number = s.area.data() + p;
  int length = 0;
  while (length < kNumber.width && number[length] != kEmpty) ++length;
  int carry = 1;
  for (int i = length - 1; i >= 0; --i) {
    int c = number[i] + carry;
    carry = 0;
    if (c > '9') {
      c = '0';
      carry = 1;
    }
    buffer[--at] = static_cast<char>(c);
  }
  if (carry && length < kNumber.width) buffer[--at] = '1';
  return {buffer.data() + at, static_cast<size_t>(kNumber.width - at)};
}

// Writes "DEP", "DM" or "CM" over the Number field.
Outcome enter_kind(Tal& t, std::string_view kind) {
  set_cursor(t, t.form.field.start);
  show_message(t, kind, false, 0, false);
  return Outcome::next;
}

Outcome number_key(Tal& t, uint16_t key) {
  const uint8_t scan = scan_of(key);
  const uint8_t ch = key & 0xFF;
  switch (scan) {
    case kScanEscape:
      return Outcome::end;
    case kScanEnter:
      return Outcome::next;
    case kScanBackspace: {
      // "DEP", "DM" and "CM" are not taken apart; a digit replaces them.
      Peek before = field_peek(t);
      if (before.at_start) return refuse(t, kNothingToErase);
      if (!before.digit) return refuse(t, kKindWhole);
      field_erase(t);
      return Outcome::stay;
    }
    case kScanD:
      return enter_kind(t, kDeposit);
    case kScanMinus:
      return enter_kind(t, kDebitMemo);
    case kScanPlus:
      return enter_kind(t, kCreditMemo);
    case kScanTab: {
      if (searching(t.store)) return refuse(t, kNoTabInSearch);
      std::array<char, 6> buffer{};
      std::string_view number = next_sequential_number(t.store, buffer);
      erase_field(t);
      put_all(t, number);
      return Outcome::next;
    }
  }
  if (!is_digit(ch)) return refuse(t, kNumberKeys);
  Peek before = field_peek(t);
  if (!before.at_start && !before.digit) erase_field(t);
  if (!field_put(t, ch)) return refuse_full(t, kNumberField);
  return Outcome::stay;
}

// Month and Day: the same rules on the Month bytes and the month of the
// date, or on the Day bytes and the day of the month.
Outcome date_key(Tal& t, uint16_t key, bool month) {
  const Field& field = month ? kMonth : kDay;
  const uint8_t scan = scan_of(key);
  const uint8_t ch = key & 0xFF;
  switch (scan) {
    case kScanEscape:
      return Outcome::end;
    case kScanEnter:
      return Outcome::next;
    case kScanBackspace:
      if (!field_erase(t)) return refuse(t, kNothingToErase);
      return Outcome::stay;
    case kScanTab:
      if (searching(t.store)) return refuse(t, kNoTabInSearch);
      erase_field(t);
      // The previous record's bytes exactly, empty positions included; the
      // first record has no previous one and the field stays empty.
      if (t.store.current != t.store.first) {
        const uint8_t* previous = current_record(t.store) - kRecordSize + field.offset;
        for (int i = 0; i < field.width; ++i) field_put(t, previous[i]);
      }
      return Outcome::next;
    case kScanC: {
      erase_field(t);
      const pc::Date today = t.m.today();
      const int today_part = month ? today.month : today.day;
      if (today_part >= 10) field_put(t, static_cast<uint8_t>('0' + today_part / 10));
      field_put(t, static_cast<uint8_t>('0' + today_part % 10));
      return Outcome::next;
    }
  }
  if (!is_digit(ch)) return refuse(t, kDateKeys);
  if (!field_put(t, ch)) return refuse_full(t, month ? kMonthField : kDayField);
  return Outcome::stay;
}

// The field's cells from its start to the insertion point.
std::string typed_text(Tal& t) {
  const FieldEditState& f = t.form.field;
  std::string s;
  for (int col = f.start.col; col < f.insertion.col; ++col)
    s += static_cast<char>(cell_at(t, {f.start.row, col}).ch);
  return s;
}

// Writes a field of the current record, and its cells in the form.
void put_record_field(Tal& t, EditField f, const uint8_t* bytes) {
  const FieldPlace& place = kFieldPlaces[f];
  uint8_t* record = current_record(t.store) + place.field.offset;
  const Pos at{place.label_at.row, place.label_at.col + static_cast<int>(place.label.size())};
  for (int i = 0; i < place.field.width; ++i) {
    record[i] = bytes[i];
    cell_at(t, {at.row, at.col + i}).ch = bytes[i];
  }
}

bool all_empty(std::span<const uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == kEmpty; });
}

// Ctrl-U empties the field being typed.
constexpr uint16_t kKeyEraseField = pc::ctrl_key_for('u');

uint8_t field_bit(EditField f) {
  return static_cast<uint8_t>(1u << f);
}

// A field the program filled shows in the normal colours, inside the
// highlighted form; typed over or left, it is the user's own again.
void set_filled(Tal& t, EditField f, bool filled) {
  EditorState& e = t.editor;
  e.filled = filled ? e.filled | field_bit(f) : e.filled & ~field_bit(f);
  const FieldPlace& place = kFieldPlaces[f];
  const Pos at{place.label_at.row, place.label_at.col + static_cast<int>(place.label.size())};
  for (int i = 0; i < place.field.width; ++i)
    cell_at(t, {at.row, at.col + i}).attr = filled ? t.screen.normal : t.screen.highlight;
}

// Last year's register beside this one, read at the first TAB that needs
// it; one that cannot be read is none.
std::span<const uint8_t> last_year_records(Tal& t) {
  std::optional<std::vector<uint8_t>>& kept = t.editor.last_year;
  if (!kept) {
    kept.emplace();
    if (!read_last_year(t, *kept).empty()) kept->clear();
  }
  return *kept;
}

// A payee with its letters folded to upper case, to tell payees apart.
std::string folded(std::string text) {
  for (char& c : text) c = static_cast<char>(case_fold(static_cast<uint8_t>(c)));
  return text;
}

// The records whose payees begin with `typed`: this register's, the most
// recent first, then those of last year's that this one does not have.
std::vector<const uint8_t*> completions(Tal& t, std::string_view typed) {
  const StoreState& s = t.store;
  const std::span<const uint8_t> records = register_records(s);
  const int year = register_year(t.file.year_text);
  std::vector<const uint8_t*> found;
  std::set<std::string> payees;
  for (int k : payee_completions(records, year, typed, (s.current - s.first) / kRecordSize)) {
    found.push_back(records.data() + k * kRecordSize);
    payees.insert(folded(std::string(field_text(found.back(), kPayee))));
  }
  const std::span<const uint8_t> before = last_year_records(t);
  for (int k : payee_completions(before, year - 1, typed)) {
    const uint8_t* r = before.data() + k * kRecordSize;
    if (!payees.contains(folded(std::string(field_text(r, kPayee))))) found.push_back(r);
  }
  return found;
}

// TAB in Payee/Note (EDITING only): what was typed completed to the most
// recent payee that begins with it, then the next such payee, then what
// was typed; an empty Category and Amount are filled from the payee's
// record, and show as filled.
Outcome complete_payee(Tal& t) {
  PayeeCycle& c = t.editor.payee_cycle;
  uint8_t* record = current_record(t.store);
  if (!c.active) {
    c.active = true;
    c.typed = typed_text(t);
    c.found = completions(t, c.typed);
    c.at = -1;
    std::copy_n(record + kCategory.offset, kCategory.width, c.category.begin());
    std::copy_n(record + kAmount.offset, kAmount.width, c.amount.begin());
  }
  if (c.found.empty()) {
    if (c.typed.empty()) return refuse(t, kNoPayeeBefore);
    return refuse(t, std::string(kNoPayeeBegins) + folded(c.typed));
  }
  c.at = c.at + 1 == static_cast<int>(c.found.size()) ? -1 : c.at + 1;
  const uint8_t* from = c.at < 0 ? nullptr : c.found[c.at];
  erase_field(t);
  put_all(t, from ? std::string(field_text(from, kPayee)) : c.typed);
  const FormState kept = t.form;
  const Pos cursor = get_cursor(t);
  if (all_empty(c.category)) {
    put_record_field(t, kCategoryField, from ? from + kCategory.offset : c.category.data());
    set_filled(t, kCategoryField, from != nullptr);
  }
  if (all_empty(c.amount)) {
    put_record_field(t, kAmountField, from ? from + kAmount.offset : c.amount.data());
    set_filled(t, kAmountField, from != nullptr);
  }
  t.form = kept;
  set_cursor(t, cursor);
  return Outcome::stay;
}

// The characters that, typed first into a filled field, replace it whole;
// any other key leaves it as filled (refused) or takes it as it is.
bool replaces(EditField f, uint16_t key) {
  const uint8_t ch = key & 0xFF;
  switch (scan_of(key)) {
    case kScanEscape:
    case kScanEnter:
    case kScanBackspace:
    case kScanTab:
      return false;
  }
  switch (f) {
    case kNumberField:
    case kMonthField:
    case kDayField:
      return is_digit(ch);
    case kAmountField:
      return (is_digit(ch) && ch != '0') || ch == '.';
    case kMarkField:
      return false;
    default:
      return ch >= ' ' && ch <= 'z';
  }
}

// The first key into a filled field: a character replaces the field, a
// key the field refuses leaves it filled, any other takes it as it is.
void first_key_into_filled(Tal& t, EditField f, uint16_t key) {
  if ((t.editor.filled & field_bit(f)) == 0) return;
  if (replaces(f, key)) {
    erase_field(t);
    t.editor.amount_state = 0;
  } else if (key != kKeyEraseField && scan_of(key) != kScanEscape && scan_of(key) != kScanEnter &&
             scan_of(key) != kScanBackspace && scan_of(key) != kScanTab) {
    return;
  }
  set_filled(t, f, false);
}

Outcome text_key(Tal& t, uint16_t key, EditField which) {
  const uint8_t scan = scan_of(key);
  const uint8_t ch = key & 0xFF;
  if (scan != kScanTab) t.editor.payee_cycle.active = false;
  switch (scan) {
    case kScanEscape:
      return Outcome::end;
    case kScanEnter:
      return Outcome::next;
    case kScanBackspace:
      if (!field_erase(t)) return refuse(t, kNothingToErase);
      return Outcome::stay;
    case kScanTab:
      if (which == kPayeeField && !searching(t.store)) return complete_payee(t);
      if (which != kCategoryField) break;
      if (t.categories.last_listed[0] == '~') return refuse(t, kNoCategoryListed);
      erase_field(t);
      for (uint8_t c : t.categories.last_listed) field_put(t, c);
      return Outcome::next;
  }
  if (ch < ' ' || ch > 'z') return refuse(t, kTextKeys);
  const uint8_t key_case = param(t, kParamKeyCase);
  const uint8_t upper_bit = which == kCategoryField ? kKeyCaseCategory : kKeyCaseText;
  uint8_t c = (key_case & upper_bit) ? case_fold(ch) : ch;
  if (!field_put(t, c)) return refuse_full(t, which);
  return Outcome::stay;
}

// Completes the Amount to two decimals; an amount without room for them
// becomes the largest amount.
void complete_amount(Tal& t) {
  if (field_peek(t).at_start) return;
  std::string_view tail = t.editor.amount_state == 0   ? ".00"
                          : t.editor.amount_state == 1 ? "00"
                          : t.editor.amount_state == 2 ? "0"
                                                       : "";
  for (char c : tail) {
    if (!field_put(t, static_cast<uint8_t>(c))) {
      erase_field(t);
      put_all(t, kLargestAmount);
      return;
    }
  }
}

Outcome amount_key(Tal& t, uint16_t key) {
  uint8_t& d = t.editor.amount_state;
  const uint8_t scan = scan_of(key);
  const uint8_t ch = key & 0xFF;
  switch (scan) {
    case kScanEscape:
      complete_amount(t);
      return Outcome::end;
    case kScanEnter:
      complete_amount(t);
      return Outcome::next;
    case kScanBackspace:
      if (field_peek(t).at_start) return refuse(t, kNothingToErase);
      if (d != 0) --d;
      field_erase(t);
      return Outcome::stay;
  }
  if (is_digit(ch)) {
    if (d >= 3) return refuse(t, kTwoDecimals);
    // An amount never begins with a zero; below one it begins with the point.
    if (ch == '0' && field_peek(t).at_start) return refuse(t, kLeadingZero);
    if (!field_put(t, ch)) return refuse_full(t, kAmountField);
    if (d != 0) ++d;
    return Outcome::stay;
  }
  if (ch == '.') {
    if (d != 0) return refuse(t, kAmountKeys);
    if (!field_put(t, ch)) return refuse_full(t, kAmountField);
    d = 1;
    return Outcome::stay;
  }
  if (ch == '-') return refuse(t, kNoMinus);
  return refuse(t, kAmountKeys);
}

// The Mark field: ESCAPE, ENTER and «E» only; both of the last go on to Number.
Outcome mark_key(Tal& t, uint16_t key) {
  switch (scan_of(key)) {
    case kScanEscape:
      return Outcome::end;
    case kScanEnter:
      return Outcome::next;
    case kScanE:
      erase_field(t);
      return Outcome::next;
  }
  return refuse(t, kMarkKeys);
}

Outcome field_key(Tal& t, EditField f, uint16_t key) {
  first_key_into_filled(t, f, key);
  if (key == kKeyEraseField) {
    erase_field(t);
    t.editor.amount_state = 0;
    if (f == kPayeeField) t.editor.payee_cycle.active = false;
    return Outcome::stay;
  }
  switch (f) {
    case kNumberField:
      return number_key(t, key);
    case kMonthField:
      return date_key(t, key, true);
    case kDayField:
      return date_key(t, key, false);
    case kAmountField:
      return amount_key(t, key);
    case kMarkField:
      return mark_key(t, key);
    default:
      return text_key(t, key, f);
  }
}

// The Category table with the last listed category inside the TAB entry's quotes.
std::span<const HelpEntry> category_help(Tal& t) {
  EditorState& e = t.editor;
  const std::string_view delivered = kCategoryHelp[kCategoryTabEntry].text;
  std::copy(delivered.begin(), delivered.end(), e.category_tab_text.begin());
  std::copy(t.categories.last_listed.begin(), t.categories.last_listed.end(),
            e.category_tab_text.begin() + kCategoryQuote);
  std::copy(std::begin(kCategoryHelp), std::end(kCategoryHelp), e.category_help.begin());
  e.category_help[kCategoryTabEntry].text = {e.category_tab_text.data(), kHelpTextSize};
  return e.category_help;
}

void enter_field(Tal& t, EditField f) {
  const FieldPlace& place = kFieldPlaces[f];
  t.editor.payee_cycle.active = false;
  // Row 23 names TAB while it completes a payee.
  if (!searching(t.store))
    show_notice(t, f == kPayeeField ? Notice::editing_payee : Notice::editing);
  std::span<const HelpEntry> help = f == kCategoryField ? category_help(t) : place.help;
  show_title_bar(t, searching(t.store) ? kSearchingTitle : kEditingTitle, help);
  set_cursor(t, place.label_at);
  show_message(t, f == kPayeeField ? payee_label(t.store) : place.label, false, 0, false);
  set_cursor(t, {place.label_at.row, place.label_at.col + static_cast<int>(place.label.size())});
  uint8_t decimals = show_field(t, place.field.offset, place.field.width);
  if (f == kAmountField) t.editor.amount_state = decimals;
  if (t.editor.filled & field_bit(f)) set_filled(t, f, true);
}

// The current record with the field being typed as its cells hold it.
std::array<uint8_t, kRecordSize> record_as_typed(Tal& t) {
  std::array<uint8_t, kRecordSize> r{};
  std::copy_n(current_record(t.store), kRecordSize, r.begin());
  const FieldEditState& f = t.form.field;
  for (int i = 0; f.start.col + i < f.end.col; ++i)
    r[static_cast<size_t>(f.field_offset + i)] = cell_at(t, {f.start.row, f.start.col + i}).ch;
  return r;
}

// An impossible date is refused where it is typed: Month is left only
// empty or with a month, Day only empty or with a day that month has in
// the register's year. The search template takes any Month and Day.
bool may_leave(Tal& t, EditField f) {
  if (searching(t.store) || (f != kMonthField && f != kDayField)) return true;
  const std::array<uint8_t, kRecordSize> r = record_as_typed(t);
  if (f == kMonthField) return month_allowed(r.data());
  return day_allowed(r.data(), register_year(t.file.year_text));
}

EditField field_after(const StoreState& s, EditField f) {
  switch (f) {
    case kMemoField:
      return !searching(s) && current_record(s)[kMark.offset] != kEmpty ? kMarkField : kNumberField;
    case kMarkField:
      return kNumberField;
    default:
      return static_cast<EditField>(f + 1);
  }
}

}  // namespace

std::string next_check_number(const StoreState& s) {
  std::array<char, 6> buffer{};
  return std::string(next_sequential_number(s, buffer));
}

void edit_record(Tal& t, bool copy) {
  redraw_form(t);
  cursor_editing(t);
  t.editor.filled = copy ? static_cast<uint8_t>(~field_bit(kMarkField)) : 0;
  EditField f = kNumberField;
  for (;;) {
    enter_field(t, f);
    Outcome outcome;
    try {
      do {
        outcome = field_key(t, f, read_key(t));
        if (outcome != Outcome::stay && !may_leave(t, f))
          outcome = refuse(t, f == kMonthField ? kNoMonth : kNoDay);
      } while (outcome == Outcome::stay);
    } catch (const pc::Terminated&) {
      // SIGHUP or SIGTERM: the field being typed is kept as ESCAPE keeps
      // it, and the register is saved with it.
      field_key(t, f, pc::kKeyEscape);
      field_store(t);
      throw;
    }
    field_store(t);
    if (t.editor.filled & field_bit(f)) set_filled(t, f, false);
    if (outcome == Outcome::end) break;
    if (f == kNumberField) put_text(t, payee_label(t.store), kPayeeLabelAt);
    f = field_after(t.store, f);
  }
  t.editor.filled = 0;
  cursor_menu(t);
  redraw_form(t);
}

}  // namespace tal
