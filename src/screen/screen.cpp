#include "screen/screen.h"

#include "app/tal.h"

namespace tal {

void select_screen(Tal&) {}
void derive_attributes(Tal&) {}
void recolour_screen(Tal&, uint8_t, uint8_t) {}
Pos put_text(Tal&, std::string_view, Pos at) { return at; }
void show_message(Tal&, std::string_view, bool, int, bool) {}
void set_cursor(Tal&, Pos) {}
Pos get_cursor(Tal&) { return {}; }
void save_cursor(Tal&) {}
void restore_cursor(Tal&) {}
void cursor_menu(Tal&) {}
void cursor_editing(Tal&) {}
pc::Cell read_cell(Tal&) { return {}; }
void put_char(Tal&, uint8_t) {}
void clear_screen(Tal&, uint8_t, uint8_t) {}
void draw_frame(Tal&, Pos, int, int) {}
void draw_form_box(Tal&) {}
pc::Cell& cell_at(Tal& t, Pos at) { return (*t.screen.segment)[at.row * pc::kCols + at.col]; }

}  // namespace tal
