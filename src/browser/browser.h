// The main menu loop and the balance, statement, capacity and category
// total displays.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "register/store.h"
#include "report/report.h"

namespace tal {

struct Tal;

struct BrowserState {
  bool search_flag = false;
  Position saved_position = 0;
  std::string list_find;  // the text "/" last found in the register list
  // Said once on row 23 in place of the main menu's notice (an import kept
  // without its reconcile); the next notice drawn replaces it.
  std::string notice;
  ReportFigures report;  // the year report's, made again after a change
};

void main_menu(Tal& t);
// Deletes the current record (the confirmed DELETE); the form is redrawn,
// labels and blank fields, when the register is left empty.
void delete_record(Tal& t);

enum class Balance { checkbook, statement };
void show_balance(Tal& t, Balance kind);
void show_capacity(Tal& t);
// One step of the category totals on the status row: the next total, or
// the message that ends the listing (then false). The listing goes on when
// the key before this one was also «T».
bool show_next_category_total(Tal& t);

// Up to five decimal digits followed by "$", filled from the right.
struct Decimal {
  std::array<char, 6> buffer{};
  int digits = 0;
  // The digits with their "$".
  std::string_view text() const {
    return {buffer.data() + buffer.size() - 1 - digits, static_cast<size_t>(digits) + 1};
  }
};
Decimal to_decimal(uint16_t number);

// A message assembled from "$"-terminated pieces.
using MessageBuffer = std::array<char, 80>;
// Copies the piece with its "$" to `place` (a piece without one gets it);
// returns the place after the "$". The next piece goes one place earlier,
// over that "$". A message never runs past the buffer.
int append_text(MessageBuffer& buffer, std::string_view piece, int place);

}  // namespace tal
