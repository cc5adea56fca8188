// Payee memory: the payee the user already uses for what a bank writes
// ("STARBUCKS #1234 SEATTLE WA" is "Starbucks", category FUD), and the
// payees of the register that what is typed begins with. It knows the
// user's rules, the pairs learned from earlier imports, and the payees of
// this year's and last year's register. Model tier: it is handed the rules
// and learned files as text and the registers as record bytes (FFh for an
// empty position), touches no file and no screen, and returns what it
// found; the program tier reads and writes the files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tal {

// --- Direction ---------------------------------------------------------------

// Which way a line's or a record's money goes: a learned pair and a payee
// of the registers are proposed only for lines of their own direction.
enum class Direction : uint8_t { out, in };
// A statement line's: money in is positive; a line of no amount is taken
// in, as it becomes a "DEP" record.
constexpr Direction line_direction(int64_t cents) {
  return cents < 0 ? Direction::out : Direction::in;
}
// A register record's (69 bytes): in for "DEP" and "CM", as the balances
// add them; out for every other.
Direction record_direction(const uint8_t* record);

// --- Normalising ------------------------------------------------------------

// The words of a text that tell one payee from another: upper case; "'" and
// "&" joined ("MCDONALD'S", "AT&T"), other punctuation a break; words with
// digits ("#1234", "12/05", store numbers) left out, and with them a store
// word before a number ("STORE 0412"); the words banks add or use for every
// line of a kind ("POS", "ACH", "CHECKCARD", "PAYMENT", "DEPOSIT", "ATM",
// "TRANSFER", "FEE", ...) and words every name may hold ("THE", "INC",
// "CO") left out, and single letters. What is left tells one payee from
// another: a text made only of such words has no key and teaches nothing. A bank's text (`bank`)
// also loses a trailing state and the city in front of it ("SEATTLE WA"),
// never its last word.
std::vector<std::string> payee_words(std::string_view text, bool bank);
// The words joined by one blank: the key of a learned pair.
std::string normalised_bank_text(std::string_view text);

// --- Rules and learned pairs -----------------------------------------------

// The largest rules and learned pairs files read: far more than any user's
// (tens of thousands of lines); a larger file is refused before it is read.
inline constexpr size_t kLargestRulesFile = 512u << 10;
inline constexpr size_t kLargestLearnedFile = 2u << 20;

// What a record is to hold: its Payee/Note (at most 27 characters) and
// Category (at most 3, may be empty), each as the register holds text
// (20h to 7Ah, anything else "?").
struct PayeeFill {
  std::string payee;
  std::string category;
  friend bool operator==(const PayeeFill&, const PayeeFill&) = default;
};

// A rule of the user's rules file: "TEXT = Payee/Note text ; CAT", the
// category after the last ";" and optional; "#" begins a comment line.
struct PayeeRule {
  std::string text;  // found anywhere in the bank's text, case ignored
  PayeeFill fill;
};
// The rules' texts in one automaton (Aho-Corasick, case ignored): which
// rule is the first whose TEXT a bank's text holds is found in one pass over
// that text, whatever the number of rules.
struct RuleIndex {
  std::unordered_map<uint64_t, int32_t> next;  // (state << 8 | byte): the state it goes to
  std::vector<int32_t> fail;   // the longest proper suffix of a state's text that is a state
  std::vector<int32_t> first;  // the first rule ending at the state or a suffix of it; -1: none
};
struct PayeeRules {
  std::vector<PayeeRule> rules;  // in the file's order: the first that fits wins
  std::vector<int> bad_lines;    // lines without " = " or without a TEXT, from 1
  RuleIndex index;               // of `rules`, as parse_payee_rules builds it
};
// The index of the rules' texts.
RuleIndex index_rules(std::span<const PayeeRule> rules);
// The first rule whose text `bank_text` holds (case ignored); -1 for none.
int first_rule_in(const PayeeRules& rules, std::string_view bank_text);
PayeeRules parse_payee_rules(std::string_view text);

// The learned pairs: the normalised bank text of a line an import matched
// to a record with the record's direction, and that record's payee and
// category. The file holds a pair a line in the rules' form, the key after
// its direction, "-" money out or "+" money in ("- NETFLIX = Netflix ;
// TV"); a key given twice keeps its last line, and one that normalises to
// nothing is left out. A line without a direction (files of earlier
// versions) serves both directions until an import teaches its text again.
struct LearnedKey {
  std::string text;                    // normalised_bank_text()
  std::optional<Direction> direction;  // none: either
  friend auto operator<=>(const LearnedKey&, const LearnedKey&) = default;
};
using LearnedPairs = std::map<LearnedKey, PayeeFill>;
LearnedPairs parse_learned_pairs(std::string_view text);
// The file's text, the keys in order.
std::string learned_pairs_text(const LearnedPairs& pairs);
// Learns that the bank's text is the payee and category of `record` (69
// bytes) for lines of the record's direction, in place of a pair of that
// text without a direction: true when that changed a pair. Nothing is
// learned from a record without a payee, nor from one that holds the bank's
// text itself (an earlier import left as it came), nor from a text without
// words.
bool learn_pair(LearnedPairs& pairs, std::string_view bank_text, const uint8_t* record);

// --- The registers' payees --------------------------------------------------

// Every payee of a register, the most recent record's category with it.
struct PayeeEntry {
  std::string payee;
  std::string category;
  int64_t recency = 0;  // larger is more recent
  bool last_year = false;
  Direction direction = Direction::out;  // of its records: a payee of both is two entries
};
struct PayeeIndex {
  std::vector<PayeeEntry> entries;
  std::vector<std::pair<std::string, int>> words;  // (word, entry), sorted
};
// The payees of this year's records and of last year's (either may be
// empty); this year's are more recent than last year's, and within a year
// a later date, then a later place in the register.
PayeeIndex index_payees(std::span<const uint8_t> records, int year,
                        std::span<const uint8_t> last_year_records = {}, int last_year = 0);

// Recency of register record `index` of `year`: a later date is more
// recent, then a later place; a record without a date is older than every
// dated one.
int64_t record_recency(const uint8_t* record, int year, int index);

// --- Proposals ----------------------------------------------------------------

enum class PayeeSource { rule, learned, register_, last_year };
inline constexpr size_t kPayeeSources = 4;

struct PayeeProposal {
  PayeeFill fill;
  PayeeSource source = PayeeSource::register_;
  friend bool operator==(const PayeeProposal&, const PayeeProposal&) = default;
};

struct PayeeMemory {
  PayeeRules rules;
  LearnedPairs learned;
  PayeeIndex index;
};

// The payee for a bank's text of a line of `direction`: the first rule
// whose TEXT it holds (a rule is the user's and serves both directions);
// else the learned pair of its normalised text and direction, or of that
// text without one; else the most recent payee of the registers of that
// direction that shares the most words with it (a word of four letters or
// more also matches as the beginning of a longer one, "MAINTEN" of
// "MAINTENANCE"). Nothing when none fits, or when what fits is the bank's
// text itself without a category.
std::optional<PayeeProposal> propose_payee(const PayeeMemory& memory, std::string_view bank_text,
                                           Direction direction);

// Whether a bank's text and a register's Payee/Note could name one payee,
// given as their payee_words() (the bank's as a bank's text): they share a
// word, a word of four letters or more also as the beginning of a longer
// one, as a register's payee is found for a bank's text.
bool similar_payee(std::span<const std::string> bank_words,
                   std::span<const std::string> payee_words);

// --- Completion ----------------------------------------------------------------

// The register records (indices) whose payees begin with `typed`, case
// ignored: each payee once, at its most recent record, the most recent
// first; record `except` (the one being edited) left out.
std::vector<int> payee_completions(std::span<const uint8_t> records, int year,
                                   std::string_view typed, int except = -1);

}  // namespace tal
