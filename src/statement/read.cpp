// The statement: its format told from its first bytes.
#include "register/text.h"
#include "statement/parse.h"
#include "statement/statement.h"

namespace tal {

using namespace statement_parse;

namespace {

bool starts_with_folded(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && ascii_upper(text.substr(0, prefix.size())) == prefix;
}

}  // namespace

std::optional<StatementFormat> statement_format(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::string_view head = trim(bytes.substr(0, 4096));
  if (starts_with_folded(head, "OFXHEADER:") || starts_with_folded(head, "<OFX>"))
    return StatementFormat::ofx1;
  if (starts_with_folded(head, "<?XML") &&
      (ascii_upper(head).find("OFXHEADER") != std::string::npos ||
       ascii_upper(head).find("<OFX>") != std::string::npos))
    return StatementFormat::ofx2;
  if (starts_with_folded(head, "!TYPE:") || starts_with_folded(head, "!OPTION") ||
      starts_with_folded(head, "!ACCOUNT"))
    return StatementFormat::qif;
  // Text, then, or nothing: control characters other than tab and line ends
  // say it is some other kind of file.
  if (head.empty()) return std::nullopt;
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u == 0x1A) break;  // Ctrl-Z: the end of the data, as older programs wrote it
    if (u < 0x20 && u != '\t' && u != '\r' && u != '\n') return std::nullopt;
    if (u == 0x7F) return std::nullopt;
  }
  return StatementFormat::csv;
}

std::string unreadable_error(const Statement& statement, std::string_view name) {
  // A pending line is never taken, readable or not.
  for (const StatementLine& l : statement.lines)
    if (!l.readable && !l.pending) return at_line(name, l.line) + l.problem;
  return "";
}

StatementRead read_statement(std::string_view bytes, std::string_view name,
                             StatementParsers& parsers, const StatementOptions& options) {
  const std::string where(name);
  if (bytes.size() > kLargestStatementFile)
    return {std::nullopt, where + ": too large to be a bank statement"};
  if (trim(bytes).empty()) return {std::nullopt, where + ": the statement is empty"};
  auto format = statement_format(bytes);
  if (!format) return {std::nullopt, where + ": not a bank statement (OFX, QFX, QIF or CSV)"};
  switch (*format) {
    case StatementFormat::ofx1:
    case StatementFormat::ofx2:
      return read_ofx(bytes, name, parsers);
    case StatementFormat::qif:
      return read_qif(bytes.substr(0, bytes.find('\x1a')), name, options);
    case StatementFormat::csv:
      return read_csv(bytes, name, parsers,
                      options);  // it tells a Ctrl-Z inside from one at the end
  }
  return {std::nullopt, where + ": not a bank statement"};
}

}  // namespace tal
