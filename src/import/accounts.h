// Whose statement it is: the bank account each register was first imported
// from, kept as lines of text (a register by its real path, its BANKID and
// ACCTID), how an account is named to the user, and the warning for a QIF
// or CSV statement that no record of the register agrees with. Model tier:
// it works on the text of the accounts file and on statements, proposals
// and register records given to it; the program reads and writes the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "import/match.h"
#include "statement/statement.h"

namespace tal {

// The largest accounts file read: far more than any user's registers.
inline constexpr size_t kLargestAccountsFile = 4u << 20;

// One line of the accounts file: "BANKID<TAB>ACCTID<TAB>PATH".
struct KnownAccount {
  std::string path;  // the register's real path
  std::string bank_id;
  std::string account_id;
  friend bool operator==(const KnownAccount&, const KnownAccount&) = default;
};

// The lines of the file that read; a line that does not (a hand edit gone
// wrong) is left out and kept out of the next write.
std::vector<KnownAccount> parse_accounts(std::string_view text);
// The file's text, a line for each entry, in the given order.
std::string format_accounts(std::span<const KnownAccount> accounts);
// The entry for the register at `path`, if any.
std::optional<KnownAccount> find_account(std::span<const KnownAccount> accounts,
                                         std::string_view path);
// The entries with the one for `account.path` replaced (or added at the end).
std::vector<KnownAccount> remember_account(std::span<const KnownAccount> accounts,
                                           const KnownAccount& account);
// The account can be written as a line: no tab, line end or control
// character in its texts, and neither identifier empty.
bool writable_account(const KnownAccount& account);

// "CHECKING ...1234 USD" as the review's title and the summary name the
// statement's account: its type, the last four characters of its ACCTID,
// the currency; empty for a statement that names none (QIF, CSV).
std::string account_text(const Statement& statement);

// Why a statement is not of the register's account; empty when it is, when
// the statement names no account, or when the register has none yet.
// `register_name` names the register in the message.
std::string other_account_error(const Statement& statement,
                                const std::optional<KnownAccount>& known,
                                std::string_view register_name);

// The warning for a statement that is likely read wrong, which `--yes`
// takes nothing of: a CSV whose every line is money in (a sign may be
// missing); a QIF or CSV statement of which no line agrees with any record
// (a match, cleared, close or a conflict) while the register holds records
// dated inside the statement's period: most likely the statement of
// another account. Empty when there is nothing to warn of; for OFX, whose
// account is checked by its identifiers, no account warning.
std::string no_match_warning(const Statement& statement, std::span<const Proposal> proposals,
                             std::span<const uint8_t> records, int year);

}  // namespace tal
