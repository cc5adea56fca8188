// The main menu loop and the balance, statement and capacity displays.
#pragma once

#include <cstdint>
#include <string_view>

namespace tal {

struct Tal;

struct BrowserState {
  bool search_flag = false;
  uint16_t saved_position = 0;
};

void main_menu(Tal& t);

enum class Balance { checkbook, statement };
void show_balance(Tal& t, Balance kind);
void show_capacity(Tal& t);

}  // namespace tal
