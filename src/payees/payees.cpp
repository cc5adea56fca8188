#include "payees/payees.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "amounts/amounts.h"
#include "register/dates.h"
#include "register/record.h"
#include "register/text.h"

namespace tal {

namespace {

using Words = std::vector<std::string>;

// The words banks add to a merchant's name, and those they use for every
// line of a kind, which tell one payee from another no more than the kind
// does ("MOBILE DEPOSIT", "ATM WITHDRAWAL", "WIRE FEE"); in order for a
// binary search.
constexpr std::string_view kBankWords[] = {
    "ACH",            // automated clearing house
    "ATM",            // cash machine, either way
    "AUTH",           // authorised
    "AUTOPAY",        //
    "CARD",           //
    "CCD",            // ACH corporate entry code
    "CHECK",          // "CHECK 1201": the number does the matching
    "CHECKCARD",      //
    "CHK",            //
    "CHKCARD",        //
    "CRD",            // card
    "CREDIT",         //
    "DBT",            // debit
    "DEBIT",          //
    "DEP",            // deposit
    "DEPOSIT",        //
    "DES",            // ACH description field
    "DIRECT",         // direct deposit, direct debit
    "EFT",            // electronic funds transfer
    "ELEC",           //
    "ELECTRONIC",     //
    "FEE",            // "WIRE FEE" is no "SERVICE FEE"
    "FEES",           //
    "ID",             // ACH company id
    "INCOMING",       // incoming wire
    "INDN",           // ACH individual name field
    "INST",           // instant
    "MASTERCARD",     //
    "MC",             //
    "MOBILE",         //
    "ONLINE",         //
    "OUTGOING",       // outgoing wire
    "PAYMENT",        //
    "PMT",            // payment
    "PMTS",           //
    "POS",            // point of sale
    "PPD",            // ACH prearranged payment entry code
    "PREAUTH",        //
    "PREAUTHORIZED",  //
    "PUR",            // purchase
    "PURCH",          //
    "PURCHASE",       //
    "PYMT",           //
    "RECUR",          //
    "RECURRING",      //
    "REF",            // reference
    "REMOTE",         // remote deposit
    "SQ",             // card processor prefix "SQ *"
    "TEL",            // ACH telephone entry code
    "TFR",            // transfer
    "TRANSACTION",    //
    "TRANSFER",       // to or from: the line's direction tells which
    "TRF",            // transfer
    "TST",            // card processor prefix "TST*"
    "TXN",            //
    "VISA",           //
    "WDRL",           // withdrawal
    "WEB",            // ACH internet entry code
    "WIRE",           // wire transfer
    "WITHDRAWAL",     //
    "XFER",           // transfer
    "XFR",            //
};

// Words any name may hold that tell nothing about the payee.
constexpr std::string_view kCommonWords[] = {
    "AND",      //
    "AT",       //
    "CO",       // company
    "COM",      // ".COM"
    "COMPANY",  //
    "CORP",     //
    "FOR",      //
    "FROM",     //
    "INC",      //
    "LLC",      //
    "LTD",      //
    "OF",       //
    "ON",       //
    "THE",      //
    "TO",       //
    "USA",      //
    "WWW",      //
};

// Words in front of a store number: "STORE 0412", "NO 17".
constexpr std::string_view kStoreWords[] = {
    "LOC",    // location
    "NBR",    //
    "NO",     //
    "NUM",    //
    "STORE",  //
    "STR",    //
    "UNIT",   //
};

// The two-letter codes of the states (and DC, Puerto Rico) that end a card
// purchase's text after its city.
constexpr std::string_view kStates[] = {
    "AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DC", "DE", "FL", "GA", "HI", "IA",
    "ID", "IL", "IN", "KS", "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO", "MS",
    "MT", "NC", "ND", "NE", "NH", "NJ", "NM", "NV", "NY", "OH", "OK", "OR", "PA",
    "PR", "RI", "SC", "SD", "TN", "TX", "UT", "VA", "VT", "WA", "WI", "WV", "WY",
};

// Words that begin a city of more than one word ("SAN DIEGO", "SALT LAKE CITY").
constexpr std::string_view kCityLeads[] = {
    "EL", "FORT", "FT", "LAKE", "LAS", "LOS", "NEW", "PORT", "SAINT", "SALT", "SAN", "SANTA", "ST",
};

// Strict comparison, so a repeated word fails as well as one out of order. The binary search in
// in() gives wrong answers on an unsorted table, and the assertion below turns that mistake into a
// build error.
constexpr bool sorted(std::span<const std::string_view> table) {
  for (size_t i = 1; i < table.size(); ++i)
    if (!(table[i - 1] < table[i])) return false;
  return true;
}
static_assert(sorted(kBankWords) && sorted(kCommonWords) && sorted(kStoreWords) &&
              sorted(kStates) && sorted(kCityLeads));

// The tables hold upper-case words and the comparison is exact, so the word must be upper-cased
// before the call; split_words does that.
bool in(std::span<const std::string_view> table, std::string_view word) {
  return std::binary_search(table.begin(), table.end(), word);
}

bool has_digit(std::string_view w) {
  return std::any_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A masked card number: "XXXXXX".
bool masked(std::string_view w) {
  // Three letters at least, so that a lone "XX" is kept as a word. A mask with digits behind it,
  // "XXXX1234", is caught by has_digit instead.
  return w.size() >= 3 && std::all_of(w.begin(), w.end(), [](char c) { return c == 'X'; });
}

bool alphanumeric(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Upper-case words: "'" and "&" join, any other character breaks.
Words split_words(std::string_view text) {
  Words out;
  std::string word;
  for (char c : text) {
    c = ascii_upper(c);
    if (alphanumeric(c)) {
      word += c;
    } else if (c != '\'' && c != '&' && !word.empty()) {
      out.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

// A trailing state and the city in front of it, never the last word.
void drop_city_and_state(Words& w) {
  // {JOES, DINER, SAN, DIEGO, CA} loses CA, then DIEGO, then SAN, and leaves {JOES, DINER}. The
  // size checks keep the first word even if it is itself a state code or a city lead.
  if (w.size() < 2 || !in(kStates, w.back())) return;
  w.pop_back();
  if (w.size() < 2) return;
  w.pop_back();
  while (w.size() >= 2 && in(kCityLeads, w.back())) w.pop_back();
}

bool iequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_upper(x) == ascii_upper(y);
         });
}

// An empty prefix matches every text, so completing an empty field offers all payees.
bool istarts_with(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && iequal(s.substr(0, prefix.size()), prefix);
}

bool icontains(std::string_view s, std::string_view part) {
  if (part.empty()) return false;
  return std::search(s.begin(), s.end(), part.begin(), part.end(),
                     [](char x, char y) { return ascii_upper(x) == ascii_upper(y); }) != s.end();
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The carriage return is dropped too, so files with CRLF line ends parse like those with LF.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

constexpr char kHex[] = "0123456789ABCDEF";

// A field of a learned pair as the file holds it: the bytes that would end
// the line, split it, begin a comment, or be lost to the trim of a line
// (control and CP437 bytes, ";", "=", "#", "\\", a blank at either end) as
// "\xHH", so that it reads back exactly.
std::string escaped(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    const auto c = static_cast<unsigned char>(field[i]);
    const bool edge_blank = c == ' ' && (i == 0 || i + 1 == field.size());
    if (c < 0x20 || c >= 0x7F || c == ';' || c == '=' || c == '#' || c == '\\' || edge_blank) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int hex_digit(char c) {
  const char* at = std::char_traits<char>::find(kHex, 16, c);
  return at == nullptr ? -1 : static_cast<int>(at - kHex);
}

// The field back from the file, at most `width` bytes: "\xHH" is the byte,
// any other text itself (the files of earlier versions hold no escapes).
// The bytes a record keeps for an empty position become "?".
std::string unescaped(std::string_view field, size_t width) {
  std::string out;
  for (size_t i = 0; i < field.size() && out.size() < width; ++i) {
    char c = field[i];
    if (c == '\\' && i + 3 < field.size() && field[i + 1] == 'x' && hex_digit(field[i + 2]) >= 0 &&
        hex_digit(field[i + 3]) >= 0) {
      c = static_cast<char>(hex_digit(field[i + 2]) * 16 + hex_digit(field[i + 3]));
      i += 3;
    }
    const auto b = static_cast<uint8_t>(c);
    out += b == kEmpty || b == kFileEmpty ? '?' : c;
  }
  return out;
}

// "TEXT = Payee ; CAT" split; false when it is no such line.
bool split_rule(std::string_view line, std::string& text, PayeeFill& fill) {
  // The first '=' ends the text, so the text can't contain one, while the last ';' begins the
  // category. "ABC = Smith; Sons ; 12" gives the payee "Smith; Sons" and the category "12".
  // Without a ';' the category is empty, which is allowed; an empty text or payee is not.
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  text = trim(line.substr(0, equals));
  std::string_view rest = line.substr(equals + 1);
  std::string_view category;
  if (const size_t semi = rest.rfind(';'); semi != std::string_view::npos) {
    category = trim(rest.substr(semi + 1));
    rest = rest.substr(0, semi);
  }
  fill.payee = register_text(trim(rest), kPayee.width);
  fill.category = register_text(category, kCategory.width);
  return !text.empty() && !fill.payee.empty();
}

// Each line of a text, its number from 1.
template <typename F>
void for_each_line(std::string_view text, F&& f) {
  // Blank lines and '#' lines are counted though not passed on, so the number is the line's place
  // in the whole text.
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    ++number;
    line = trim(line);
    if (!line.empty() && line.front() != '#') f(line, number);
    // Needed for a last line without a newline: npos + 1 wraps to 0, nothing would be removed and
    // the loop would not end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// "-" money out, "+" money in: a learned pair's direction in the file.
constexpr char sign_of(Direction d) {
  return d == Direction::in ? '+' : '-';
}
std::optional<Direction> direction_of_sign(char c) {
  if (c == '+') return Direction::in;
  if (c == '-') return Direction::out;
  return std::nullopt;
}

constexpr int64_t kYearStep = int64_t{1} << 23;  // above every recency within a year
static_assert(kYearStep > (12 * 32 + 31 + 1) * int64_t{kLargestCapacity + 1});
constexpr size_t kShortest = 4;  // a word that also matches as the beginning of a longer one

// Index words equal to `word`, and those it begins when it has four letters
// or more; index words of four letters or more that begin it.
template <typename F>
void for_each_match(const PayeeIndex& index, const std::string& word, F&& credit) {
  const auto& words = index.words;
  auto it = std::lower_bound(words.begin(), words.end(), std::make_pair(word, -1));
  for (; it != words.end() && it->first.starts_with(word); ++it) {
    if (it->first.size() != word.size() && word.size() < kShortest) break;
    credit(it->second);
  }
  for (size_t k = kShortest; k < word.size(); ++k) {
    const std::string head = word.substr(0, k);
    for (auto p = std::lower_bound(words.begin(), words.end(), std::make_pair(head, -1));
         p != words.end() && p->first == head; ++p)
      credit(p->second);
  }
}

std::optional<PayeeProposal> from_registers(const PayeeMemory& memory, std::string_view bank_text,
                                            Direction direction) {
  const PayeeIndex& index = memory.index;
  const Words words = payee_words(bank_text, true);
  if (words.empty()) return std::nullopt;
  std::vector<int> score(index.entries.size(), 0);
  std::vector<int> last_word(index.entries.size(), -1);
  std::vector<int> touched;
  for (size_t w = 0; w < words.size(); ++w) {
    for_each_match(index, words[w], [&](int e) {
      if (index.entries[e].direction != direction || last_word[e] == static_cast<int>(w)) return;
      last_word[e] = static_cast<int>(w);
      if (score[e]++ == 0) touched.push_back(e);
    });
  }
  const std::string as_is = register_text(bank_text, kPayee.width);
  int best = -1;
  for (int e : touched) {
    const PayeeEntry& entry = index.entries[e];
    // The bank's own text without a category proposes nothing.
    if (entry.category.empty() && iequal(entry.payee, as_is)) continue;
    if (best < 0 || score[e] > score[best] ||
        (score[e] == score[best] && entry.recency > index.entries[best].recency))
      best = e;
  }
  if (best < 0) return std::nullopt;
  const PayeeEntry& entry = index.entries[best];
  return PayeeProposal{{entry.payee, entry.category},
                       entry.last_year ? PayeeSource::last_year : PayeeSource::register_};
}

}  // namespace

// With `bank` set, a city and state at the end are removed as well; the index passes false,
// because a payee in the register may properly end in such words.
std::vector<std::string> payee_words(std::string_view text, bool bank) {
  Words raw = split_words(text);
  Words out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    const std::string& w = raw[i];
    // The store word goes only together with a number behind it: "STORE 0412" disappears whole,
    // but in "GENERAL STORE" the word stays.
    if (in(kStoreWords, w) && i + 1 < raw.size() && has_digit(raw[i + 1])) {
      ++i;
      continue;
    }
    if (w.size() < 2 || has_digit(w) || masked(w) || in(kBankWords, w) || in(kCommonWords, w))
      continue;
    out.push_back(w);
  }
  // Done after the filtering, so numbers and masks behind the state are already gone and the state
  // stands last.
  if (bank) drop_city_and_state(out);
  return out;
}

std::string normalised_bank_text(std::string_view text) {
  // Until nothing more goes: a city and state dropped can bare another
  // ("... NC BOTHELL AL"), and a key read back from the file must be the
  // key that was written.
  std::string out(text), before;
  do {
    before = std::move(out);
    out.clear();
    for (const std::string& w : payee_words(before, true)) {
      if (!out.empty()) out += ' ';
      out += w;
    }
  } while (out != before && !out.empty());
  return out;
}

PayeeRules parse_payee_rules(std::string_view text) {
  PayeeRules r;
  for_each_line(text, [&r](std::string_view line, int number) {
    PayeeRule rule;
    if (split_rule(line, rule.text, rule.fill)) {
      r.rules.push_back(std::move(rule));
    } else {
      r.bad_lines.push_back(number);
    }
  });
  r.index = index_rules(r.rules);
  return r;
}

RuleIndex index_rules(std::span<const PayeeRule> rules) {
  RuleIndex x;
  x.first.push_back(-1);
  std::vector<int32_t> child, sibling;  // each state's first child and next sibling
  std::vector<uint8_t> byte_of;         // the byte that leads to the state
  child.push_back(-1);
  sibling.push_back(-1);
  byte_of.push_back(0);
  for (size_t k = 0; k < rules.size(); ++k) {
    int32_t state = 0;
    for (char c : rules[k].text) {
      const auto b = static_cast<uint8_t>(ascii_upper(c));
      const uint64_t key = static_cast<uint64_t>(state) << 8 | b;
      auto [it, added] = x.next.try_emplace(key, static_cast<int32_t>(x.first.size()));
      if (added) {
        x.first.push_back(-1);
        child.push_back(-1);
        byte_of.push_back(b);
        sibling.push_back(child[state]);
        child[state] = it->second;
      }
      state = it->second;
    }
    if (x.first[state] < 0) x.first[state] = static_cast<int32_t>(k);
  }
  // Breadth first: a state's suffix is nearer the root than the state.
  x.fail.assign(x.first.size(), 0);
  std::vector<int32_t> queue;
  queue.reserve(x.first.size());
  for (int32_t c = child[0]; c >= 0; c = sibling[c]) queue.push_back(c);
  for (size_t at = 0; at < queue.size(); ++at) {
    const int32_t state = queue[at];
    const int32_t suffix = x.fail[state];
    if (x.first[suffix] >= 0 && (x.first[state] < 0 || x.first[suffix] < x.first[state]))
      x.first[state] = x.first[suffix];
    for (int32_t c = child[state]; c >= 0; c = sibling[c]) {
      int32_t f = suffix;
      for (;;) {
        const auto it = x.next.find(static_cast<uint64_t>(f) << 8 | byte_of[c]);
        if (it != x.next.end() && it->second != c) {
          x.fail[c] = it->second;
          break;
        }
        if (f == 0) break;
        f = x.fail[f];
      }
      queue.push_back(c);
    }
  }
  return x;
}

int first_rule_in(const PayeeRules& rules, std::string_view bank_text) {
  const RuleIndex& x = rules.index;
  if (x.first.empty()) {
    // Rules made without their index.
    for (size_t k = 0; k < rules.rules.size(); ++k)
      if (icontains(bank_text, rules.rules[k].text)) return static_cast<int>(k);
    return -1;
  }
  int best = -1;
  int32_t state = 0;
  for (char c : bank_text) {
    const auto b = static_cast<uint8_t>(ascii_upper(c));
    for (;;) {
      const auto it = x.next.find(static_cast<uint64_t>(state) << 8 | b);
      if (it != x.next.end()) {
        state = it->second;
        break;
      }
      if (state == 0) break;
      state = x.fail[state];
    }
    const int32_t found = x.first[state];
    if (found >= 0 && (best < 0 || found < best)) best = found;
  }
  return best;
}

LearnedPairs parse_learned_pairs(std::string_view text) {
  LearnedPairs pairs;
  for_each_line(text, [&pairs](std::string_view line, int) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return;
    std::string_view rest = line.substr(equals + 1);
    std::string_view category;
    if (const size_t semi = rest.rfind(';'); semi != std::string_view::npos) {
      category = trim(rest.substr(semi + 1));
      rest = rest.substr(0, semi);
    }
    PayeeFill fill{unescaped(trim(rest), kPayee.width), unescaped(category, kCategory.width)};
    std::string_view written = trim(line.substr(0, equals));
    LearnedKey key;
    if (const auto d = written.empty() ? std::nullopt : direction_of_sign(written.front())) {
      key.direction = d;
      written = trim(written.substr(1));
    }
    key.text = normalised_bank_text(written);
    if (!key.text.empty() && !fill.payee.empty()) pairs[std::move(key)] = std::move(fill);
  });
  return pairs;
}

std::string learned_pairs_text(const LearnedPairs& pairs) {
  std::string out =
      "# tal: bank texts of imports (- money out, + money in) and the payees they are = PAYEE ; "
      "CATEGORY\n";
  for (const auto& [key, fill] : pairs) {
    if (key.direction) out += sign_of(*key.direction) + std::string(" ");
    out += key.text + " = " + escaped(fill.payee) + " ; " + escaped(fill.category) + "\n";
  }
  return out;
}

bool learn_pair(LearnedPairs& pairs, std::string_view bank_text, const uint8_t* record) {
  LearnedKey key{normalised_bank_text(bank_text), record_direction(record)};
  PayeeFill fill{std::string(field_text(record, kPayee)),
                 std::string(field_text(record, kCategory))};
  if (key.text.empty() || fill.payee.empty()) return false;
  if (iequal(fill.payee, register_text(bank_text, kPayee.width))) return false;
  // The pair of an earlier version's file, of either direction, gives way.
  const bool either_gone = pairs.erase(LearnedKey{key.text, std::nullopt}) > 0;
  auto [it, added] = pairs.try_emplace(std::move(key), fill);
  if (!added && it->second == fill) return either_gone;
  it->second = std::move(fill);
  return true;
}

Direction record_direction(const uint8_t* record) {
  return adds_to_balance(record) ? Direction::in : Direction::out;
}

int64_t record_recency(const uint8_t* record, int year, int index) {
  const auto date = record_date(record, year);
  const int64_t day = date ? date->month * 32 + date->day : 0;
  // Any register's places stay below one day's step.
  return day * (kLargestCapacity + 1) + index;
}

PayeeIndex index_payees(std::span<const uint8_t> records, int year,
                        std::span<const uint8_t> last_year_records, int last_year) {
  PayeeIndex index;
  std::unordered_map<std::string, int> by_payee;  // upper-case payee and its sign: entry
  auto add = [&](std::span<const uint8_t> from, int y, bool last) {
    const int count = static_cast<int>(from.size() / kRecordSize);
    for (int k = 0; k < count; ++k) {
      const uint8_t* r = from.data() + k * kRecordSize;
      std::string payee = std::string(field_text(r, kPayee));
      if (payee.empty()) continue;
      const int64_t recency = record_recency(r, y, k) + (last ? 0 : kYearStep);
      const Direction direction = record_direction(r);
      auto [it, added] = by_payee.try_emplace(ascii_upper(payee) + sign_of(direction),
                                              static_cast<int>(index.entries.size()));
      if (added) {
        for (std::string& w : payee_words(payee, false))
          index.words.emplace_back(std::move(w), it->second);
        index.entries.push_back(
            {std::move(payee), std::string(field_text(r, kCategory)), recency, last, direction});
        continue;
      }
      PayeeEntry& e = index.entries[it->second];
      if (recency > e.recency)
        e = {std::move(payee), std::string(field_text(r, kCategory)), recency, last, direction};
    }
  };
  add(records, year, false);
  add(last_year_records, last_year, true);
  std::sort(index.words.begin(), index.words.end());
  index.words.erase(std::unique(index.words.begin(), index.words.end()), index.words.end());
  return index;
}

std::optional<PayeeProposal> propose_payee(const PayeeMemory& memory, std::string_view bank_text,
                                           Direction direction) {
  if (const int rule = first_rule_in(memory.rules, bank_text); rule >= 0)
    return PayeeProposal{memory.rules.rules[rule].fill, PayeeSource::rule};
  if (LearnedKey key{normalised_bank_text(bank_text), direction}; !key.text.empty()) {
    auto it = memory.learned.find(key);
    if (it == memory.learned.end()) {
      key.direction.reset();
      it = memory.learned.find(key);
    }
    if (it != memory.learned.end()) return PayeeProposal{it->second, PayeeSource::learned};
  }
  return from_registers(memory, bank_text, direction);
}

bool similar_payee(std::span<const std::string> bank_words,
                   std::span<const std::string> payee_words) {
  auto alike = [](const std::string& a, const std::string& b) {
    const std::string& shorter = a.size() <= b.size() ? a : b;
    const std::string& longer = a.size() <= b.size() ? b : a;
    return shorter == longer || (shorter.size() >= kShortest && longer.starts_with(shorter));
  };
  for (const std::string& a : bank_words)
    for (const std::string& b : payee_words)
      if (alike(a, b)) return true;
  return false;
}

std::vector<int> payee_completions(std::span<const uint8_t> records, int year,
                                   std::string_view typed, int except) {
  std::unordered_map<std::string, std::pair<int64_t, int>> best;  // upper payee: (recency, record)
  const int count = static_cast<int>(records.size() / kRecordSize);
  for (int k = 0; k < count; ++k) {
    if (k == except) continue;
    const uint8_t* r = records.data() + k * kRecordSize;
    const std::string payee = std::string(field_text(r, kPayee));
    if (payee.empty() || !istarts_with(payee, typed)) continue;
    const int64_t recency = record_recency(r, year, k);
    auto [it, added] = best.try_emplace(ascii_upper(payee), recency, k);
    if (!added && recency > it->second.first) it->second = {recency, k};
  }
  std::vector<std::pair<int64_t, int>> order;
  order.reserve(best.size());
  for (const auto& [payee, found] : best) order.push_back(found);
  std::sort(order.begin(), order.end(), std::greater<>());
  std::vector<int> out;
  out.reserve(order.size());
  for (const auto& [recency, k] : order) out.push_back(k);
  return out;
}

}  // namespace tal
