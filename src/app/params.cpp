#include "app/params.h"

#include <array>

#include "app/tal.h"

namespace tal {

namespace {

enum class Kind : uint8_t {
  cursor,          // /VC: the menu shape for this run
  choice,          // no value: stores `value`
  unsigned_value,  // ":n", 0 to 127, then `low` to `high`
  signed_value,    // ":n" or ":-n", -127 to 127
  capacity,        // ":n", 1 to 9,999, the record capacity's 16 bits
};

struct ParamDef {
  char a, b;  // the two characters, lower case
  Kind kind;
  Param offset;
  uint8_t value;  // choice: the value stored
  uint8_t low, high;
};

// Looked up in this order; every entry names a different parameter.
constexpr std::array<ParamDef, 29> kParams = {{
    {'v', 'c', Kind::cursor, kParamVN, 0, 0, 0},  // offset unused
    {'m', '1', Kind::choice, kParamDisplayMode, 1, 0, 0},
    {'m', '2', Kind::choice, kParamDisplayMode, 2, 0, 0},
    {'y', '2', Kind::choice, kParamYearDigits, 2, 0, 0},
    {'y', '4', Kind::choice, kParamYearDigits, 4, 0, 0},
    {'v', 'n', Kind::signed_value, kParamVN, 0, 0, 0},
    {'h', 'n', Kind::unsigned_value, kParamHN, 0, 0, 127},
    {'v', 'y', Kind::signed_value, kParamVY, 0, 0, 0},
    {'h', 'y', Kind::unsigned_value, kParamHY, 0, 0, 127},
    {'v', 'p', Kind::signed_value, kParamVP, 0, 0, 0},
    {'h', 'p', Kind::unsigned_value, kParamHP, 0, 0, 127},
    {'v', 'a', Kind::signed_value, kParamVA, 0, 0, 0},
    {'h', 'a', Kind::unsigned_value, kParamHA, 0, 0, 127},
    {'v', 'd', Kind::signed_value, kParamVD, 0, 0, 0},
    {'h', 'd', Kind::unsigned_value, kParamHD, 0, 0, 127},
    {'v', 'm', Kind::signed_value, kParamVM, 0, 0, 0},
    {'h', 'm', Kind::unsigned_value, kParamHM, 0, 0, 127},
    {'v', 'x', Kind::signed_value, kParamVX, 0, 0, 0},
    {'g', 'p', Kind::choice, kParamCheckMoves, 0, 0, 0},
    {'d', 'p', Kind::choice, kParamCheckMoves, 1, 0, 0},
    {'k', 'c', Kind::unsigned_value, kParamKeyCase, 0, 0, 3},
    {'t', 'c', Kind::unsigned_value, kParamTone, 0, 0, 3},
    {'c', 'f', Kind::choice, kParamPaper, 0, 0, 0},
    {'s', 's', Kind::choice, kParamPaper, 1, 0, 0},
    {'x', 'm', Kind::choice, kParamMemo, 0, 0, 0},
    {'i', 'm', Kind::choice, kParamMemo, 1, 0, 0},
    {'p', 's', Kind::unsigned_value, kParamPageSize, 0, 10, 127},
    {'l', 'p', Kind::unsigned_value, kParamLargePrint, 0, 0, 1},
    {'r', 'c', Kind::capacity, kParamCapacity, 0, 0, 0},  // the bounds are kCapacityRange's
}};

// /RC: a wider range than the other values', read for it alone.
constexpr int kLeastCapacity = 1;
static_assert(kLargestCapacity <= 0xFFFF);

constexpr uint16_t kShapeBlockMonochrome = 0x000D;
constexpr uint16_t kShapeBlockColour = 0x0007;

constexpr std::string_view kInvalidOption = "INVALID OPTION \"/";
constexpr size_t kMessageRoom = 10;  // characters of the parameter shown

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The characters behind the "/" as typed, at most ten, up to the next "/"
// or the end, between the message's quotes.
std::string invalid_option_message(std::string_view tail, size_t slash) {
  std::string message(kInvalidOption);
  for (size_t i = slash + 1; i < tail.size() && tail[i] != '/' && i - slash <= kMessageRoom; ++i)
    message.push_back(tail[i]);
  message.push_back('"');
  return message;
}

const ParamDef* find_parameter(std::string_view tail, size_t slash) {
  if (tail.size() < slash + 3) return nullptr;
  char a = lower(tail[slash + 1]);
  char b = lower(tail[slash + 2]);
  for (const ParamDef& d : kParams)
    if (d.a == a && d.b == b) return &d;
  return nullptr;
}

// The value behind "/XX:", at most `largest`.
ValueRead read_value(std::string_view tail, size_t slash, bool with_sign, int largest = 127);

// Applies the parameter at `slash`; false when it is invalid.
bool apply_parameter(Tal& t, std::string_view tail, size_t slash) {
  const ParamDef* d = find_parameter(tail, slash);
  if (d == nullptr) return false;
  switch (d->kind) {
    case Kind::cursor:
      t.screen.menu_shape = t.screen.monochrome ? kShapeBlockMonochrome : kShapeBlockColour;
      return true;
    case Kind::choice:
      t.params.working[d->offset] = d->value;
      return true;
    case Kind::unsigned_value: {
      ValueRead v = read_unsigned_value(tail, slash);
      if (!v.ok || v.value < d->low || v.value > d->high) return false;
      t.params.working[d->offset] = static_cast<uint8_t>(v.value);
      return true;
    }
    case Kind::signed_value: {
      ValueRead v = read_signed_value(tail, slash);
      if (!v.ok) return false;
      t.params.working[d->offset] = static_cast<uint8_t>(static_cast<int8_t>(v.value));
      return true;
    }
    case Kind::capacity: {
      ValueRead v = read_value(tail, slash, false, kLargestCapacity);
      if (!v.ok || v.value < kLeastCapacity) return false;
      t.params.working[d->offset] = static_cast<uint8_t>(v.value & 0xFF);
      t.params.working[d->offset + 1] = static_cast<uint8_t>(v.value >> 8);
      return true;
    }
  }
  return false;
}

// "tal: /KC takes a value from 0 to 3" for a setting with a value; empty
// for any other.
std::string value_range(std::string_view tail, size_t slash) {
  const ParamDef* d = find_parameter(tail, slash);
  if (d == nullptr || d->kind == Kind::cursor || d->kind == Kind::choice) return {};
  const std::string name{'/', ascii_upper(d->a), ascii_upper(d->b)};
  const auto [low, high] = d->kind == Kind::signed_value ? std::pair{-127, 127}
                           : d->kind == Kind::capacity ? std::pair{kLeastCapacity, kLargestCapacity}
                                                       : std::pair<int, int>{d->low, d->high};
  return error_text(name + " takes a value from " + std::to_string(low) + " to " +
                    std::to_string(high));
}

ValueRead read_value(std::string_view tail, size_t slash, bool with_sign, int largest) {
  ValueRead r;
  size_t i = slash + 3;
  if (i >= tail.size() || tail[i] != ':') return r;
  ++i;
  bool negative = false;
  if (with_sign && i < tail.size() && tail[i] == '-') {
    negative = true;
    ++i;
  }
  if (i >= tail.size() || !is_digit(tail[i])) return r;
  int value = 0;
  for (; i < tail.size() && is_digit(tail[i]); ++i) {
    value = value * 10 + (tail[i] - '0');
    // The value only grows from here, so it cannot come back into range.
    if (value > largest) return r;
  }
  r.ok = true;
  r.value = negative ? -value : value;
  r.last = i - 1;
  return r;
}

// The parameter display: fixed texts, value items and choice items.
struct DisplayText {
  Pos at;
  std::string_view text;
};
constexpr std::array<DisplayText, 10> kDisplayTexts = {{
    {{3, 4}, "The KESTREL CHECKBOOK Program"},
    {{3, 66}, "Version 1A"},
    {{4, 66}, "   9-25-89"},
    {{5, 4}, "TAL command line formats:"},
    {{6, 7}, "\"TAL\" to produce this information"},
    {{7, 7}, "\"TAL <FILE NAME>\" to run TAL"},
    {{8, 7}, "\"TAL <FILE NAME> <PARAMETERS>\" to run TAL with new parameters"},
    {{10, 4}, "Current data entry parameters:  "},
    {{12, 4}, "Current check register printing parameters:  "},
    {{14, 4}, "Current check printing parameters:  "},
}};

// Ten cells: "/XX:" and the value in a six-cell field.
struct ValueItem {
  Pos at;
  std::string_view name;
  Param offset;
  bool is_signed;
};
// Written in this order: in row 10 each item covers the last two blanks of
// the one before.
constexpr std::array<ValueItem, 16> kValueItems = {{
    {{10, 36}, "KC", kParamKeyCase, false},
    {{10, 44}, "TC", kParamTone, false},
    {{12, 59}, "PS", kParamPageSize, false},
    {{15, 7}, "VN", kParamVN, true},
    {{15, 17}, "VY", kParamVY, true},
    {{15, 27}, "VP", kParamVP, true},
    {{15, 37}, "VA", kParamVA, true},
    {{15, 47}, "VD", kParamVD, true},
    {{15, 57}, "VM", kParamVM, true},
    {{16, 7}, "HN", kParamHN, false},
    {{16, 17}, "HY", kParamHY, false},
    {{16, 27}, "HP", kParamHP, false},
    {{16, 37}, "HA", kParamHA, false},
    {{16, 47}, "HD", kParamHD, false},
    {{16, 57}, "HM", kParamHM, false},
    {{17, 7}, "VX", kParamVX, true},
}};

// Five cells: "/XX" of the setting in force and two blanks.
struct ChoiceItem {
  Pos at;
  Param offset;
  uint8_t first_value;  // the value that shows `first`
  std::string_view first, other;
};
constexpr std::array<ChoiceItem, 5> kChoiceItems = {{
    {{10, 52}, kParamDisplayMode, 1, "M1", "M2"},
    {{12, 49}, kParamPaper, 0, "CF", "SS"},
    {{12, 54}, kParamMemo, 0, "XM", "IM"},
    {{14, 40}, kParamCheckMoves, 0, "GP", "DP"},
    {{14, 45}, kParamYearDigits, 2, "Y2", "Y4"},
}};

constexpr Pos kLargePrintRow{19, 4};
// The record capacity has a row of its own, shown only when it is not the
// delivered 900, so that the delivered display stays as it is.
constexpr Pos kCapacityRow{21, 4};
constexpr std::string_view kCapacityText = "Current record capacity:  ";
constexpr Pos kClosingAt{23, 0};
constexpr std::string_view kClosingText = "TAL PARAMETER DISPLAY";

std::string value_item(std::string_view name, int value) {
  std::string item = "/";
  item += name;
  item += ':';
  item += std::to_string(value);
  item.resize(10, ' ');
  return item;
}

std::string choice_item(std::string_view name) {
  std::string item = "/";
  item += name;
  item += "  ";
  return item;
}

}  // namespace

ParameterBlock delivered_parameter_block() {
  ParameterBlock b{};
  b[kParamCapacity] = 900 & 0xFF;
  b[kParamCapacity + 1] = 900 >> 8;
  b[kParamForeground] = 7;
  b[kParamBackground] = 1;
  b[kParamTone] = 3;
  b[kParamDisplayMode] = 1;
  b[kParamYearDigits] = 2;
  b[kParamMemo] = 1;
  b[kParamPageSize] = 58;
  // /VN /HN /VY /HY /VP /HP /VA /HA /VD /HD /VM /HM /VX
  constexpr uint8_t layout[] = {3, 40, 2, 53, 2, 5, 0, 45, 2, 5, 4, 5, 4};
  static_assert(sizeof layout == kParamVX - kParamVN + 1);
  for (size_t i = 0; i < sizeof layout; ++i) b[kParamVN + i] = layout[i];
  return b;
}

std::string value_out_of_range(const ParameterBlock& b) {
  auto told = [](const std::string& what, int value, const std::string& range) {
    return "a value out of its range: " + what + " " + std::to_string(value) + ", not " + range;
  };
  auto name = [](const ParamDef& d) {
    return std::string{'/', ascii_upper(d.a), ascii_upper(d.b)};
  };
  // A larger capacity than the record area's is cut to it; none is none.
  int capacity = b[kParamCapacity] | b[kParamCapacity + 1] << 8;
  if (capacity == 0) return told("the record capacity", capacity, "1 or more");
  for (size_t i = 0; i < kParams.size(); ++i) {
    const ParamDef& d = kParams[i];
    uint8_t v = b[d.offset];
    switch (d.kind) {
      case Kind::cursor:
      case Kind::capacity:  // told above
        break;
      case Kind::unsigned_value:
        if (v < d.low || v > d.high)
          return told(name(d), v, std::to_string(d.low) + " to " + std::to_string(d.high));
        break;
      case Kind::signed_value:
        if (static_cast<int8_t>(v) < -127)
          return told(name(d), static_cast<int8_t>(v), "-127 to 127");
        break;
      case Kind::choice: {
        // The choices of one setting stand together in the table.
        if (i > 0 && kParams[i - 1].offset == d.offset) break;
        std::string names, values;
        bool known = false;
        for (size_t k = i; k < kParams.size() && kParams[k].offset == d.offset; ++k) {
          names += (k == i ? "" : " ") + name(kParams[k]);
          values += (k == i ? "" : " or ") + std::to_string(kParams[k].value);
          known = known || v == kParams[k].value;
        }
        if (!known) return told(names, v, values);
        break;
      }
    }
  }
  return {};
}

void copy_parameter_block(Tal& t) {
  t.params.working = t.params.stored;
}

ValueRead read_signed_value(std::string_view tail, size_t slash) {
  return read_value(tail, slash, true);
}

ValueRead read_unsigned_value(std::string_view tail, size_t slash) {
  return read_value(tail, slash, false);
}

bool parse_parameters(Tal& t, std::string_view tail) {
  // Each parameter runs from its "/" to the next; what follows a parameter
  // or its value is ignored.
  for (size_t slash = tail.find('/'); slash != std::string_view::npos;
       slash = tail.find('/', slash + 1)) {
    std::string message = invalid_option_message(tail, slash);
    if (!apply_parameter(t, tail, slash)) {
      t.m.console_error(message + "\n");
      // A setting with a value: what it takes, after the message.
      if (const std::string range = value_range(tail, slash); !range.empty())
        t.m.console_error(range + "\n");
      return false;
    }
  }
  return true;
}

void show_parameter_display(Tal& t) {
  clear_screen(t, 0x00, 0x07);
  for (const DisplayText& d : kDisplayTexts) put_text(t, d.text, d.at);
  for (const ValueItem& v : kValueItems) {
    int value = v.is_signed ? param_signed(t, v.offset) : param(t, v.offset);
    put_text(t, value_item(v.name, value), v.at);
  }
  for (const ChoiceItem& c : kChoiceItems)
    put_text(t, choice_item(param(t, c.offset) == c.first_value ? c.first : c.other), c.at);
  put_text(t,
           param(t, kParamLargePrint) != 0 ? "LARGE PRINT DISPLAY OPTION INCLUDED"
                                           : "NO LARGE PRINT DISPLAY OPTION",
           kLargePrintRow);
  if (const int capacity = param_word(t, kParamCapacity); capacity != kRecordCapacity)
    put_text(t, std::string(kCapacityText) + value_item("RC", capacity), kCapacityRow);
  // The closing text stands at the cursor on row 23.
  set_cursor(t, kClosingAt);
  put_text(t, kClosingText, kClosingAt);
  t.m.console_out(screen_text(*t.screen.segment));
}

std::string screen_text(const pc::ScreenBuffer& cells) {
  std::string text;
  size_t kept = 0;  // length of the text through the last non-empty row
  for (int row = 0; row < pc::kRows; ++row) {
    std::string line;
    for (int col = 0; col < pc::kCols; ++col) {
      uint8_t ch = cells[row * pc::kCols + col].ch;
      line.push_back(ch == 0x00 ? ' ' : static_cast<char>(ch));
    }
    line.erase(line.find_last_not_of(' ') + 1);
    text += line;
    text += '\n';
    if (!line.empty()) kept = text.size();
  }
  text.resize(kept);
  return text;
}

}  // namespace tal
