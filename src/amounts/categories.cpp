#include <string>
#include <utility>

#include "amounts/amounts.h"

namespace tal {

namespace {

constexpr std::string_view kNoCategories = "NO CATEGORIES SPECIFIED";
constexpr std::string_view kLastCategory = "LAST CATEGORY TOTAL LISTED";
constexpr uint8_t kShown = 0;  // first byte of an entry that has been shown

bool is_shown(const CategoryCode& entry) {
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

// The listing has come to its end: the message, and the next step starts over.
CategoryTotal ended(CategoryState& c, std::string_view message) {
  c.shown_last = -1;
  return {false, std::string(message)};
}

}  // namespace

void build_category_list(CategoryState& c, const StoreState& s) {
  for (auto& e : c.entries) e = {0, 0, 0};
  c.count = 0;
  for (int p = s.first; p < s.end && c.count < static_cast<int>(c.entries.size());
       p += kRecordSize) {
    const uint8_t* category = s.area.data() + p + kCategory.offset;
    if (category[0] == kEmpty) continue;
    CategoryCode key{};
    for (int i = 0; i < 3; ++i) key[i] = case_fold(category[i]);
    bool known = false;
    for (int i = 0; i < c.count && !known; ++i) known = c.entries[i] == key;
    if (!known) c.entries[c.count++] = key;
  }
}

CategoryTotal next_category_total(CategoryState& c, AmountsState& a, const StoreState& s,
                                  bool continuing) {
  if (!continuing || c.shown_last < 0) {
    build_category_list(c, s);
    if (c.count == 0) return ended(c, kNoCategories);
  }
  const int i = smallest_unshown(c);
  if (i < 0) return ended(c, kLastCategory);
  CategoryCode& entry = c.entries[i];
  c.shown_last = i;
  c.last_listed = entry;

  // Over the whole register, through its last record.
  const auto last = static_cast<Position>(s.end - kRecordSize);
  const TotalTexts total = compute_total(a, s, Selection::category, entry.data(), last);
  std::string text(entry.begin(), entry.end());
  text += static_cast<char>(kEmpty);
  text += ' ';
  text += total.display.substr(0, total.display.find('$'));
  text += '$';
  entry[0] = kShown;
  return {true, std::move(text)};
}

}  // namespace tal
