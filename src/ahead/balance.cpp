// The balance ahead: today's checkbook balance, the records dated after
// today and the scheduled items no record stands for, in order of days.
#include <algorithm>
#include <unordered_map>

#include "ahead/ahead.h"
#include "amounts/amounts.h"
#include "amounts/balances.h"
#include "import/apply.h"
#include "payees/payees.h"
#include "register/dates.h"

namespace tal {

namespace {

constexpr int kDueDays = 31;  // how far back a scheduled item can be due

// Indexed by the value of NumberKind, so the order must follow the enum: check, deposit, debit,
// credit.
constexpr std::string_view kKindNumbers[] = {"check", "DEP", "DM", "CM"};  // as rows show them

// One per register record, at the same index. `day` stays empty for a record without a date, and
// `taken` is set once a scheduled item has claimed the record.
struct DatedRecord {
  std::optional<DayNumber> day;
  int64_t cents = 0;  // signed
  bool taken = false;
};

// Text longer than the field is cut to its width; shorter text leaves the rest of the field as it
// was filled before.
void put(std::array<uint8_t, kRecordSize>& r, Field f, std::string_view text) {
  std::copy_n(text.begin(), std::min<size_t>(text.size(), f.width), r.begin() + f.offset);
}

}  // namespace

// The words joined by single spaces. A payee in which payee_words finds no word falls back to its
// case-folded characters, so the key is empty only for an empty payee.
std::string payee_key(std::string_view payee) {
  std::string key;
  for (const std::string& w : payee_words(payee, false)) {
    if (!key.empty()) key += ' ';
    key += w;
  }
  if (!key.empty()) return key;
  for (char c : payee) key += static_cast<char>(case_fold(static_cast<uint8_t>(c)));
  return key;
}

bool same_payee(std::string_view a, std::string_view b) {
  std::vector<std::string> x = payee_words(a, false);
  std::vector<std::string> y = payee_words(b, false);
  // all_of over no words would be true and match every payee, so a text without words is compared
  // by its whole key instead.
  if (x.empty() || y.empty()) return payee_key(a) == payee_key(b);
  if (x.size() > y.size()) std::swap(x, y);
  return std::all_of(x.begin(), x.end(), [&](const std::string& w) {
    return std::find(y.begin(), y.end(), w) != y.end();
  });
}

// Works in three steps: sums today's balance and collects the later records, lets records claim
// the scheduled days and turns the unclaimed days into items, then sorts the items and runs the
// balance through them.
Ahead balance_ahead(const Register& reg, std::span<const Schedule> schedules, DayNumber today,
                    DayNumber last) {
  Ahead a;
  a.today = today;
  a.last = last;
  const int count = static_cast<int>(reg.records.size() / kRecordSize);
  std::vector<DatedRecord> records(static_cast<size_t>(count));
  std::vector<AheadItem> later;
  for (int i = 0; i < count; ++i) {
    const uint8_t* r = reg.records.data() + i * kRecordSize;
    DatedRecord& d = records[static_cast<size_t>(i)];
    if (auto date = record_date(r, reg.year)) d.day = day_number(reg.year, date->month, date->day);
    d.cents = record_cents(r) * (adds_to_balance(r) ? 1 : -1);
    // An undated record counts in the start. One dated after `last` is in neither the start nor
    // the items, but can still stand for an item shortly before `last`.
    if (!d.day || *d.day <= today) {
      a.start += d.cents;
    } else if (*d.day <= last) {
      AheadItem item;
      item.day = *d.day;
      item.record = i;
      item.cents = d.cents;
      item.number = std::string(field_text(r, kNumber));
      item.payee = std::string(field_text(r, kPayee));
      item.category = std::string(field_text(r, kCategory));
      later.push_back(std::move(item));
    }
  }
  // The dated records that could stand for a scheduled item, by amount:
  // only those of a scheduled amount are worth their words.
  std::unordered_map<int64_t, std::vector<int>> by_amount;
  // The keys are signed, so a deposit never stands for a payment of the same size.
  for (const Schedule& s : schedules) by_amount.try_emplace(signed_cents(s));
  for (int i = 0; i < count; ++i) {
    const DatedRecord& d = records[static_cast<size_t>(i)];
    // Undated records stay out of by_amount, which is why *d.day can be read without a test in the
    // claiming loop.
    if (!d.day) continue;
    if (auto at = by_amount.find(d.cents); at != by_amount.end()) at->second.push_back(i);
  }
  std::vector<AheadItem> due;
  // On 10 January this is 1 January, not 10 December: due days do not reach into the year before
  // the register's.
  const DayNumber first = std::max(today - kDueDays, day_number(reg.year, 1, 1));
  for (size_t k = 0; k < schedules.size(); ++k) {
    const Schedule& s = schedules[k];
    const int slack = match_days(s.rule);
    std::vector<int> alike;  // the records of its payee and amount
    for (int i : by_amount[signed_cents(s)]) {
      const uint8_t* r = reg.records.data() + i * kRecordSize;
      if (same_payee(s.payee, std::string(field_text(r, kPayee)))) alike.push_back(i);
    }
    for (DayNumber day : rule_days(s.rule, first, last)) {
      bool stands = false;
      for (int i : alike) {
        DatedRecord& d = records[static_cast<size_t>(i)];
        // The first free record in register order within the slack is claimed, and schedules
        // earlier in the list claim first.
        if (d.taken || std::abs(*d.day - day) > slack) continue;
        d.taken = stands = true;
        break;
      }
      // A day that has come in another year is that register's.
      if (stands || (day <= today && civil_day(day).year != reg.year)) continue;
      AheadItem item;
      item.day = day;
      item.source = day <= today ? ItemSource::due : ItemSource::scheduled;
      item.schedule = static_cast<int>(k);
      item.cents = signed_cents(s);
      item.number = kKindNumbers[static_cast<int>(s.kind)];
      item.payee = s.payee;
      item.category = s.category;
      (day <= today ? due : later).push_back(std::move(item));
    }
  }
  // Relies on the order of the ItemSource values; equal items keep their order through the stable
  // sort.
  auto by_day = [](const AheadItem& x, const AheadItem& y) {
    if (x.day != y.day) return x.day < y.day;
    return x.source < y.source;  // records before scheduled items
  };
  std::stable_sort(due.begin(), due.end(), by_day);
  std::stable_sort(later.begin(), later.end(), by_day);
  a.items = std::move(due);
  a.items.insert(a.items.end(), std::make_move_iterator(later.begin()),
                 std::make_move_iterator(later.end()));
  a.lowest = a.start;
  a.lowest_day = today;
  int64_t balance = a.start;
  for (size_t i = 0; i < a.items.size(); ++i) {
    balance += a.items[i].cents;
    a.items[i].balance = balance;
    // Strictly less, so the earliest item to reach the low is kept: from 100, the items -40, +10,
    // -10 give 60, 70, 60, and the first one is named.
    if (balance < a.lowest) {
      a.lowest = balance;
      // A due item's day may be past, but its money is counted from today on.
      a.lowest_day = std::max(a.items[i].day, today);
      a.lowest_item = static_cast<int>(i);
    }
  }
  return a;
}

int due_count(const Ahead& a) {
  return static_cast<int>(std::count_if(a.items.begin(), a.items.end(), [](const AheadItem& i) {
    return i.source == ItemSource::due;
  }));
}

std::optional<LowPoint> below_buffer(const Ahead& a, int64_t buffer) {
  // A lowest balance equal to the buffer is not below it.
  if (a.lowest >= buffer) return std::nullopt;
  return LowPoint{a.lowest_day, a.lowest};
}

std::array<uint8_t, kRecordSize> scheduled_record(const Schedule& s, DayNumber day,
                                                  std::string_view check_number) {
  std::array<uint8_t, kRecordSize> r;
  // Mark is never written below, so it keeps this fill, as does any field whose text is empty.
  r.fill(kEmpty);
  put(r, kNumber,
      s.kind == NumberKind::check ? check_number : kKindNumbers[static_cast<int>(s.kind)]);
  const CivilDay c = civil_day(day);
  put(r, kMonth, std::to_string(c.month));
  put(r, kDay, std::to_string(c.day));
  put(r, kPayee, s.payee);
  put(r, kCategory, s.category);
  put(r, kAmount, amount_text(s.cents));
  put(r, kMemo, s.memo);
  r[kLineEnd] = '\r';
  r[kLineEnd + 1] = '\n';
  return r;
}

}  // namespace tal
