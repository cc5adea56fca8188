#include "editor/form.h"

#include <array>

#include "app/tal.h"

namespace tal {

namespace {

// The form's labels as the redraw writes them: each text ends with a byte
// that is the field's width, which draws the blank highlighted field cells.
struct RedrawLabel {
  Pos at;
  std::string_view text;
};
constexpr std::array<RedrawLabel, 8> kRedrawLabels{{
    {{14, 14}, "Number \x05"},
    {{14, 50}, "Month \x02"},
    {{14, 59}, "Day \x02"},
    {{16, 14}, "       \x1B"},  // no Payee/Note label until a record is shown
    {{16, 53}, "Category \x03"},
    {{18, 14}, "Amount \x0A"},
    {{18, 34}, "Memo \x11"},
    {{18, 59}, "Mark \x01"},
}};

// The labels of a shown record, one column wider on the left, each ending
// right in front of its field.
struct DisplayLabel {
  Pos at;
  std::string_view text;
  Field field;
};
constexpr std::array<DisplayLabel, 7> kDisplayLabels{{
    {{14, 13}, " Number ", kNumber},
    {{14, 49}, " Month ", kMonth},
    {{14, 58}, " Day ", kDay},
    {{16, 13}, " Payee  ", kPayee},  // " Note   " unless the record is a check
    {{16, 52}, " Category ", kCategory},
    {{18, 13}, " Amount ", kAmount},
    {{18, 33}, " Memo ", kMemo},
}};

constexpr DisplayLabel kMarkLabel{{18, 58}, " Mark ", kMark};
constexpr std::string_view kNoteLabel = " Note   ";
constexpr Pos kLargePrintRest{16, 20};  // in front of the Payee/Note field

void show_labelled(Tal& t, const DisplayLabel& label, std::string_view text) {
  set_cursor(t, label.at);
  show_message(t, text, false, 0, false);
  show_field(t, label.field.offset, label.field.width);
}

Pos right_of(Pos p, int n) {
  return {p.row, p.col + n};
}

}  // namespace

void redraw_form(Tal& t) {
  if (t.form.redraw_flag) {
    t.form.redraw_flag = false;
    draw_form_box(t);
  }
  for (const RedrawLabel& label : kRedrawLabels) put_text(t, label.text, label.at);
}

void show_record(Tal& t) {
  redraw_form(t);
  const bool check = is_digit(current_record(t.store)[kNumber.offset]);
  for (const DisplayLabel& label : kDisplayLabels) {
    bool note = label.field.offset == kPayee.offset && !check;
    show_labelled(t, label, note ? kNoteLabel : label.text);
  }
  // An empty Mark stays the blank cell of the redraw.
  if (current_record(t.store)[kMark.offset] != kEmpty)
    show_labelled(t, kMarkLabel, kMarkLabel.text);
  if (param(t, kParamLargePrint) != 0) set_cursor(t, kLargePrintRest);
}

void set_mark(Tal& t, uint8_t mark) {
  current_record(t.store)[kMark.offset] = mark;
  show_labelled(t, kMarkLabel, kMarkLabel.text);
}

uint8_t show_field(Tal& t, int field_offset, int width) {
  FieldEditState& f = t.form.field;
  f.start = get_cursor(t);
  f.end = right_of(f.start, width);
  f.insertion = f.start;
  f.field_offset = field_offset;
  f.decimals = 0;
  const uint8_t* bytes = current_record(t.store) + field_offset;
  for (int i = 0; i < width; ++i) {
    set_cursor(t, right_of(f.start, i));
    uint8_t b = bytes[i];
    if (b != kEmpty && (b == '.' || f.decimals > 0)) ++f.decimals;
    // FFh itself is written: the font shows it blank, and the cells then
    // hold exactly the record's bytes.
    put_char(t, b);
    if (b != kEmpty) f.insertion = right_of(f.insertion, 1);
  }
  set_cursor(t, f.insertion);
  return f.decimals;
}

Peek field_peek(Tal& t) {
  const FieldEditState& f = t.form.field;
  if (f.insertion == f.start) return {};
  set_cursor(t, right_of(f.insertion, -1));
  uint8_t ch = read_cell(t).ch;
  set_cursor(t, f.insertion);
  return {false, ch, is_digit(ch)};
}

bool field_put(Tal& t, uint8_t ch) {
  FieldEditState& f = t.form.field;
  if (f.insertion == f.end) return false;
  set_cursor(t, f.insertion);
  put_char(t, ch);
  f.insertion = right_of(f.insertion, 1);
  set_cursor(t, f.insertion);
  return true;
}

bool field_erase(Tal& t) {
  FieldEditState& f = t.form.field;
  if (f.insertion == f.start) return false;
  f.insertion = right_of(f.insertion, -1);
  set_cursor(t, f.insertion);
  put_char(t, kEmpty);
  return true;
}

void field_store(Tal& t) {
  const FieldEditState& f = t.form.field;
  uint8_t* bytes = current_record(t.store) + f.field_offset;
  for (int i = 0; f.start.col + i < f.end.col; ++i) {
    set_cursor(t, right_of(f.start, i));
    bytes[i] = read_cell(t).ch;
  }
}

}  // namespace tal
