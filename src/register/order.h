// Finding a text anywhere in the register records, and putting the records
// in date order. Model tier: it works on the record store alone.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "register/store.h"

namespace tal {

// Whether a field of the record (Number to Mark) holds the text, letters
// in either case.
bool record_holds(const uint8_t* record, std::string_view text);

// The first register record from index `from` on that holds the text, on
// round to the first record and up to the one before `from`; nothing when
// none does (or the text is empty).
std::optional<int> find_text(const StoreState& s, std::string_view text, int from);

// Puts the register records in the order of their Month and Day (as dates
// of `year`), keeping the order of equal dates; a record without a date
// keeps its place behind the record before it, and records without a date
// at the start stay first. The record `opening` (an index; the record
// that opens the year) stays first whatever its date. Returns for each
// record index before the sort its index after it.
std::vector<int> sort_by_date(StoreState& s, int year, std::optional<int> opening = {});

// The repeat of a record a month later (F7): the record's date one month
// on, the day cut to that month's last day (31 January gives 28 or 29
// February); the Mark empty. A record without a date keeps its Month and
// Day. False, `record` unchanged, for a December record: its next month
// belongs to next year's register.
bool date_a_month_later(uint8_t* record, int year);

// Whether a register record other than `except` (an index) is already the
// repeat `copy` would make: dated in the copy's month, with its Payee/Note
// and Amount.
bool month_holds_copy(const StoreState& s, const uint8_t* copy, int year, int except);

}  // namespace tal
