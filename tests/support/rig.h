// A fresh program on the headless machine, with helpers to fill the record
// area from readable record texts and to read records back.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/tal.h"
#include "pc/headless.h"

namespace tal::test {

// One register record in file form: each field padded with "~" to its
// width, then CR LF. Texts longer than the field are cut.
inline std::string rec(std::string_view number, std::string_view month = "",
                       std::string_view day = "", std::string_view payee = "",
                       std::string_view category = "", std::string_view amount = "",
                       std::string_view memo = "", std::string_view mark = "") {
  std::string r;
  auto add = [&r](std::string_view s, size_t w) {
    std::string f(s.substr(0, std::min(s.size(), w)));
    f.resize(w, '~');
    r += f;
  };
  add(number, 5);
  add(month, 2);
  add(day, 2);
  add(payee, 27);
  add(category, 3);
  add(amount, 10);
  add(memo, 17);
  add(mark, 1);
  r += "\r\n";
  return r;
}

// Record texts in file form as memory holds them: FFh for "~".
inline std::vector<uint8_t> in_memory(std::string_view file_form) {
  std::vector<uint8_t> r;
  for (char c : file_form) r.push_back(c == '~' ? kEmpty : static_cast<uint8_t>(c));
  return r;
}

// One record so: a short text filled with empty positions.
inline std::vector<uint8_t> record_in_memory(std::string_view file_form) {
  std::string r(file_form.substr(0, kRecordSize));
  r.resize(kRecordSize, '~');
  return in_memory(r);
}

// Records in memory form, one after the other.
inline std::vector<uint8_t> memory_records(const std::vector<std::string>& file_form) {
  std::string all;
  for (const std::string& r : file_form) all += r;
  return in_memory(all);
}

struct Rig {
  pc::HeadlessMachine m;
  std::unique_ptr<Tal> t = std::make_unique<Tal>(m);

  Rig() {
    t->screen.segment = &m.adapter;
    std::memset(t->store.area.data(), 0xFF, kRecordSize);
  }
  // A rig on files shared with others (tests/support/memory_disk.h).
  explicit Rig(std::shared_ptr<pc::MemoryFiles> disk) : Rig() { m.disk = std::move(disk); }

  // Puts the records (file form, "~" for empty) into the area; the first
  // record is current.
  void load(const std::vector<std::string>& records) {
    auto& s = t->store;
    s.first = kFirstPosition;
    s.end = kFirstPosition;
    for (const auto& r : records) {
      put_record(s.end / kRecordSize, r);
      s.end += kRecordSize;
    }
    s.current = s.first;
  }

  // Puts a record (file form, "~" for empty, short ones filled with empty
  // positions) as record k of the area, 0 for the template.
  void put_record(int k, std::string_view file_form) {
    const std::vector<uint8_t> bytes = record_in_memory(file_form);
    std::copy(bytes.begin(), bytes.end(), t->store.area.begin() + k * kRecordSize);
  }

  // Record k (1 for the first register record, 0 for the template) in file form.
  std::string record(int k) const {
    std::string r;
    for (int i = 0; i < kRecordSize; ++i) {
      uint8_t b = t->store.area[k * kRecordSize + i];
      r.push_back(b == kEmpty ? '~' : static_cast<char>(b));
    }
    return r;
  }

  void go_to(int k) { t->store.current = static_cast<Position>(k * kRecordSize); }

  // The characters of `len` cells of a row.
  std::string row(int r, int col = 0, int len = pc::kCols) const { return m.row_text(r, col, len); }
  pc::Cell cell(int r, int c) const { return m.shown()[r * pc::kCols + c]; }
};

// Row 23 from the notice's column (11), its trailing blanks dropped: where
// a refused key says why.
inline std::string said_on_row23(const pc::HeadlessMachine& m) {
  std::string row = m.row_text(23, 11, pc::kCols - 11);
  row.erase(row.find_last_not_of(std::string("\0 ", 2)) + 1);
  return row;
}

// Runs the main menu until Q. The Q is typed once the script has run out
// and the program waits for a key, so that a command that takes the keys
// typed meanwhile (printing does) cannot swallow it.
inline void run_menu(Rig& r) {
  auto hook = r.m.on_key_wait;
  bool typed = false;
  r.m.on_key_wait = [&](pc::HeadlessMachine& m) {
    if (hook) hook(m);
    if (m.keys.empty() && !typed) {
      m.type("q");
      typed = true;
    }
  };
  main_menu(*r.t);
  r.m.on_key_wait = hook;
}

}  // namespace tal::test
