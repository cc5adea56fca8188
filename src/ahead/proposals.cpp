// Schedules found in the records: what a payee is paid (or pays) once a
// month, every two weeks or once a year.
#include <algorithm>
#include <unordered_map>

#include "ahead/ahead.h"
#include "amounts/amounts.h"
#include "amounts/balances.h"
#include "payees/payees.h"
#include "register/dates.h"

namespace tal {

namespace {

constexpr int kMonthSlack = 3;    // days either way of the usual day of the month
constexpr int kMonthsLooked = 4;  // the last four months
constexpr int kMonthsNeeded = 3;  // of which at least three
constexpr int kPayStep = 14;
constexpr int kPaySlack = 1;
constexpr int kPaysNeeded = 4;  // records in a row, 14 days apart
constexpr int kPayRecent = 28;  // the last of them at most this far back
constexpr int kYearSlack = 10;
constexpr int kYearDays = 365;
constexpr int kMonthEndDay = 28;  // from here on a day stands for the month's end

struct Seen {
  DayNumber day;
  int64_t cents;  // signed
  const uint8_t* record;
};

int month_index(DayNumber d) {
  const CivilDay c = civil_day(d);
  return c.year * 12 + c.month - 1;
}

// The record's Number as a schedule's kind.
NumberKind kind_of(const uint8_t* r) {
  const std::string number = std::string(field_text(r, kNumber));
  if (!number.empty() && is_digit(static_cast<uint8_t>(number[0]))) return NumberKind::check;
  auto up = [&](size_t i) { return i < number.size() ? number[i] & ~0x20 : 0; };
  if (up(0) == 'D' && up(1) == 'E') return NumberKind::deposit;
  if (up(0) == 'C' && up(1) == 'M') return NumberKind::credit;
  return NumberKind::debit;
}

ScheduleProposal proposal_of(const std::vector<const Seen*>& from, const Rule& rule) {
  ScheduleProposal p;
  p.schedule = schedule_from_record(from.back()->record);
  p.schedule.rule = rule;
  p.seen = static_cast<int>(from.size());
  p.lowest_cents = p.highest_cents = p.schedule.cents;
  for (const Seen* s : from) {
    const int64_t c = s->cents < 0 ? -s->cents : s->cents;
    p.lowest_cents = std::min(p.lowest_cents, c);
    p.highest_cents = std::max(p.highest_cents, c);
  }
  p.varies = p.lowest_cents != p.highest_cents;
  return p;
}

// The day of the month as the rule holds it: late days are the month's end.
int usual_day(DayNumber d) {
  const CivilDay c = civil_day(d);
  return c.day >= kMonthEndDay && c.day == days_in_month(c.year, c.month) ? 31 : c.day;
}

int day_gap(int a, int b) {
  const int g = std::abs(a - b);
  return std::min(g, 31 - g);  // the 30th and the 2nd are near
}

std::optional<ScheduleProposal> monthly(const std::vector<Seen>& seen, DayNumber today) {
  const int now = month_index(today);
  // The last four months: those before this one, or up to this one.
  for (int end : {now, now - 1}) {
    std::vector<const Seen*> in;
    std::vector<int> per_month(kMonthsLooked, 0);
    for (const Seen& s : seen) {
      const int m = month_index(s.day);
      if (m > end || m <= end - kMonthsLooked) continue;
      ++per_month[static_cast<size_t>(end - m)];
      in.push_back(&s);
    }
    // Once a month: weekly shopping is not a schedule.
    if (std::any_of(per_month.begin(), per_month.end(), [](int n) { return n > 1; })) return {};
    if (static_cast<int>(in.size()) < kMonthsNeeded) continue;
    std::vector<int> days;
    for (const Seen* s : in) days.push_back(usual_day(s->day));
    std::vector<int> sorted = days;
    std::sort(sorted.begin(), sorted.end());
    const int day = sorted[(sorted.size() - 1) / 2];
    if (std::any_of(days.begin(), days.end(), [&](int d) { return day_gap(d, day) > kMonthSlack; }))
      continue;
    Rule r;
    r.repeat = Repeat::monthly;
    r.day = day;
    return proposal_of(in, r);
  }
  return {};
}

std::optional<ScheduleProposal> fortnightly(const std::vector<Seen>& seen, DayNumber today) {
  if (seen.size() < static_cast<size_t>(kPaysNeeded)) return {};
  if (today - seen.back().day > kPayRecent) return {};
  std::vector<const Seen*> run{&seen.back()};
  for (size_t i = seen.size() - 1; i > 0 && run.size() < static_cast<size_t>(kPaysNeeded); --i) {
    if (std::abs(seen[i].day - seen[i - 1].day - kPayStep) > kPaySlack) return {};
    run.insert(run.begin(), &seen[i - 1]);
  }
  if (run.size() < static_cast<size_t>(kPaysNeeded)) return {};
  Rule r;
  r.repeat = Repeat::weeks;
  r.weeks = 2;
  r.from = seen.back().day;
  return proposal_of(run, r);
}

std::optional<ScheduleProposal> yearly(const std::vector<Seen>& seen) {
  // The last record and one about a year before it, and none between.
  if (seen.size() < 2) return {};
  const Seen& last = seen.back();
  const Seen& before = seen[seen.size() - 2];
  if (std::abs(last.day - before.day - kYearDays) > kYearSlack) return {};
  const CivilDay c = civil_day(last.day);
  Rule r;
  r.repeat = Repeat::yearly;
  r.month = c.month;
  r.day = c.day;
  return proposal_of({&before, &last}, r);
}

}  // namespace

Schedule schedule_from_record(const uint8_t* record) {
  Schedule s;
  s.kind = kind_of(record);
  s.payee = std::string(field_text(record, kPayee));
  s.category = std::string(field_text(record, kCategory));
  s.memo = std::string(field_text(record, kMemo));
  s.cents = record_cents(record);
  return s;
}

std::vector<ScheduleProposal> propose_schedules(const Register& reg, const Register& last_year,
                                                std::span<const Schedule> schedules,
                                                DayNumber today) {
  // Each payee's records, money in and money out apart, in order of days.
  std::unordered_map<std::string, std::vector<Seen>> groups;
  std::vector<std::string> order;  // payees as first met
  for (const Register* g : {&last_year, &reg}) {
    const size_t count = g->records.size() / kRecordSize;
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* r = g->records.data() + i * kRecordSize;
      const auto date = record_date(r, g->year);
      if (!date) continue;
      const DayNumber day = day_number(g->year, date->month, date->day);
      if (day > today) continue;
      const int64_t cents = record_cents(r) * (adds_to_balance(r) ? 1 : -1);
      if (cents == 0) continue;
      std::string key = payee_key(std::string(field_text(r, kPayee)));
      if (key.empty()) continue;
      key += cents > 0 ? "+" : "-";
      auto [at, added] = groups.try_emplace(key);
      if (added) order.push_back(key);
      at->second.push_back({day, cents, r});
    }
  }
  std::vector<ScheduleProposal> out;
  for (const std::string& key : order) {
    std::vector<Seen>& seen = groups[key];
    const std::string payee = std::string(field_text(seen.front().record, kPayee));
    const bool in = seen.front().cents > 0;
    if (std::any_of(schedules.begin(), schedules.end(), [&](const Schedule& s) {
          return (signed_cents(s) > 0) == in && same_payee(s.payee, payee);
        }))
      continue;
    std::stable_sort(seen.begin(), seen.end(),
                     [](const Seen& a, const Seen& b) { return a.day < b.day; });
    if (auto p = fortnightly(seen, today)) {
      out.push_back(*p);
    } else if (auto q = monthly(seen, today)) {
      out.push_back(*q);
    } else if (auto y = yearly(seen)) {
      out.push_back(*y);
    }
  }
  return out;
}

}  // namespace tal
