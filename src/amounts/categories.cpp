#include <string>

#include "amounts/amounts.h"
#include "app/tal.h"

namespace tal {

namespace {

constexpr std::string_view kNoCategories = "NO CATEGORIES SPECIFIED";
constexpr std::string_view kLastCategory = "LAST CATEGORY TOTAL LISTED";
constexpr uint8_t kShown = 0;  // first byte of an entry that has been shown

bool is_shown(const std::array<uint8_t, 3>& entry) {
  return entry[0] == kShown;
}

// The entry not yet shown with the smallest code (bytes compared from the
// left, unsigned), or -1 when every entry has been shown.
int smallest_unshown(const CategoryState& c) {
  int best = -1;
  for (int i = 0; i < c.count; ++i) {
    if (is_shown(c.entries[i])) continue;
    if (best < 0 || c.entries[i] < c.entries[best]) best = i;
  }
  return best;
}

void show_centred_status(Tal& t, std::string_view text) {
  set_cursor(t, {kStatusRow, 40});
  show_message(t, text, true, 2, true);
}

}  // namespace

void build_category_list(Tal& t) {
  CategoryState& c = t.categories;
  for (auto& e : c.entries) e = {0, 0, 0};
  c.count = 0;
  const StoreState& s = t.store;
  for (int p = s.first; p < s.end && c.count < static_cast<int>(c.entries.size());
       p += kRecordSize) {
    const uint8_t* category = s.area.data() + p + kCategory.offset;
    if (category[0] == kEmpty) continue;
    std::array<uint8_t, 3> key{};
    for (int i = 0; i < 3; ++i) key[i] = case_fold(category[i]);
    bool known = false;
    for (int i = 0; i < c.count && !known; ++i) known = c.entries[i] == key;
    if (!known) c.entries[c.count++] = key;
  }
}

bool next_category_total(Tal& t) {
  CategoryState& c = t.categories;
  StoreState& s = t.store;
  const uint16_t saved = s.current;
  s.current = static_cast<uint16_t>(s.end - kRecordSize);

  if (t.keys.previous_key != kScanT || c.shown_last < 0) {
    build_category_list(t);
    if (c.count == 0) {
      show_centred_status(t, kNoCategories);
      c.shown_last = -1;
      s.current = saved;
      return false;
    }
  }
  const int i = smallest_unshown(c);
  if (i < 0) {
    show_centred_status(t, kLastCategory);
    c.shown_last = -1;
    s.current = saved;
    return false;
  }
  std::array<uint8_t, 3>& entry = c.entries[i];
  c.shown_last = i;
  t.editor.last_listed_category = entry;

  const TotalTexts total = compute_total(t, Selection::category, entry.data(), s.current);
  std::string message(entry.begin(), entry.end());
  message += static_cast<char>(kEmpty);
  message += ' ';
  message += total.display.substr(0, total.display.find('$'));
  message += '$';
  set_cursor(t, {kStatusRow, 34});
  show_message(t, message, false, 2, true);

  entry[0] = kShown;
  s.current = saved;
  return true;
}

}  // namespace tal
