// The record form: labels and field cells inside the form box, the display
// of the current record and its Mark, and the five field operations that
// the editor is built on (the screen cells are the edit buffer).
#pragma once

#include <cstdint>

#include "screen/screen.h"

namespace tal {

struct Tal;

struct FieldEditState {
  Pos start{};
  Pos end{};
  Pos insertion{};
  int field_offset = 0;  // position of the field inside the current record
  uint8_t decimals = 0;
};

struct FormState {
  FieldEditState field{};
  bool redraw_flag = false;  // a status message was written inside the form box
};

// Result of field_peek.
struct Peek {
  bool at_start = true;
  uint8_t ch = 0;
  bool digit = false;
};

void redraw_form(Tal& t);
void show_record(Tal& t);
void set_mark(Tal& t, uint8_t mark);
uint8_t show_field(Tal& t, int field_offset, int width);
Peek field_peek(Tal& t);
bool field_put(Tal& t, uint8_t ch);
bool field_erase(Tal& t);
void field_store(Tal& t);

}  // namespace tal
