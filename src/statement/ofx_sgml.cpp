// OFX 1's SGML as XML. A leaf element (one with text) ends at the next tag
// when its end tag is left out; an element without text is one with content
// when the file ends that name somewhere, else an empty leaf. The text is
// copied as it is, escaped only where XML would read it otherwise, so that
// the XML parser reads its references as it reads them in OFX 2.
#include "statement/ofx_sgml.h"

#include <set>
#include <string>
#include <vector>

namespace tal::statement_parse {

namespace {

// Elements deeper than this are no statement (OFX nests about eight).
constexpr size_t kDeepest = 256;
// The XML is handed on in pieces of about this many bytes.
constexpr size_t kPiece = 64 * 1024;

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_hex(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
bool is_name_start(char c) {
  return is_letter(c) || c == '_';
}
bool is_name_char(char c) {
  return is_name_start(c) || is_digit(c) || c == '.' || c == '-';
}
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
// The control characters XML does not allow.
bool is_control(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 && c != '\t' && c != '\r' && c != '\n';
}

bool blank(std::string_view s) {
  for (char c : s)
    if (!is_blank(c)) return false;
  return true;
}

void to_upper(std::string_view s, std::string& out) {
  out.assign(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// A character XML 1.0 allows.
bool xml_char(unsigned long c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The length of the reference XML knows at the start of `s` ("&amp;",
// "&#233;", "&#xE9;"); 0 when `s` begins none.
size_t reference_length(std::string_view s) {
  const size_t semicolon = s.find(';');
  if (semicolon == std::string_view::npos || semicolon > 10) return 0;
  const std::string_view body = s.substr(1, semicolon - 1);
  for (std::string_view known : {"amp", "lt", "gt", "quot", "apos"})
    if (body == known) return semicolon + 1;
  if (body.size() < 2 || body[0] != '#') return 0;
  const bool hex = body[1] == 'x';
  const std::string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  unsigned long value = 0;
  for (char c : digits) {
    if (!(hex ? is_hex(c) : is_digit(c))) return 0;
    value = value * (hex ? 16 : 10) +
            static_cast<unsigned long>(is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return xml_char(value) ? semicolon + 1 : 0;
}

enum class Kind {
  text,     // characters up to the next tag
  start,    // <NAME>
  empty,    // <NAME/>
  end,      // </NAME>
  cdata,    // <![CDATA[...]]>, `text` its content
  skipped,  // the header, a comment, a processing instruction, a declaration
  cut_short,
  done,
};

struct Token {
  Kind kind = Kind::done;
  std::string_view text;  // the characters, or for a tag its name
};

// The SGML's tokens in order.
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  Token next() {
    const size_t n = s_.size();
    if (at_ >= n) return {Kind::done, {}};
    if (at_ == 0 && s_[0] != '<') return run(Kind::skipped, std::min(s_.find('<'), n));  // header
    if (s_[at_] != '<') return run(Kind::text, std::min(s_.find('<', at_), n));
    const std::string_view rest = s_.substr(at_);
    if (rest.starts_with("<!--")) return up_to(Kind::skipped, "-->", 4, false);
    if (rest.starts_with("<![CDATA[")) return up_to(Kind::cdata, "]]>", 9, true);
    if (rest.starts_with("<!") || rest.starts_with("<?"))
      return up_to(Kind::skipped, ">", 2, false);
    if (rest.size() > 2 && rest[1] == '/' && is_name_start(rest[2])) return tag(Kind::end, at_ + 2);
    if (rest.size() > 1 && is_name_start(rest[1])) return tag(Kind::start, at_ + 1);
    return run(Kind::text, at_ + 1);  // a "<" that begins no tag
  }

 private:
  Token run(Kind kind, size_t end) {
    Token t{kind, s_.substr(at_, end - at_)};
    at_ = end;
    return t;
  }

  // A construct from its opening (`open` bytes) to `close`; `inner` gives
  // only what lies between.
  Token up_to(Kind kind, std::string_view close, size_t open, bool inner) {
    const size_t end = s_.find(close, at_ + open);
    if (end == std::string_view::npos) return {Kind::cut_short, {}};
    Token t{kind, inner ? s_.substr(at_ + open, end - at_ - open)
                        : s_.substr(at_, end + close.size() - at_)};
    at_ = end + close.size();
    return t;
  }

  // A tag: its name, then anything up to ">" left out. A "<" before the ">"
  // ends the tag too.
  Token tag(Kind kind, size_t name_at) {
    size_t p = name_at;
    while (p < s_.size() && is_name_char(s_[p])) ++p;
    const size_t close = s_.find_first_of("<>", p);
    if (close == std::string_view::npos) return {Kind::cut_short, {}};
    if (kind == Kind::start && s_[close] == '>' && close > p && s_[close - 1] == '/')
      kind = Kind::empty;
    Token t{kind, s_.substr(name_at, p - name_at)};
    at_ = s_[close] == '>' ? close + 1 : close;
    return t;
  }

  std::string_view s_;
  size_t at_ = 0;
};

using Names = std::set<std::string, std::less<>>;

// The names the file ends somewhere, in capitals.
Names ended_names(std::string_view sgml) {
  Names names;
  Scanner scan(sgml);
  std::string name;
  for (Token t = scan.next(); t.kind != Kind::done && t.kind != Kind::cut_short; t = scan.next()) {
    if (t.kind != Kind::end) continue;
    to_upper(t.text, name);
    names.insert(name);
  }
  return names;
}

// The XML as it is written, handed on a piece at a time.
class Writer {
 public:
  explicit Writer(const std::function<bool(std::string_view)>& take) : take_(take) {
    out_.reserve(kPiece + 1024);
  }
  bool stopped() const { return stopped_; }

  bool flush() {
    if (!stopped_ && !out_.empty()) stopped_ = !take_(out_);
    out_.clear();
    return !stopped_;
  }

  void put(std::string_view s) {
    out_ += s;
    if (out_.size() >= kPiece) flush();
  }

  void tag(std::string_view open, std::string_view name, std::string_view close) {
    out_ += open;
    out_ += name;
    put(close);
  }

  // Text escaped where XML reads it otherwise; control characters as "?".
  void text(std::string_view s) {
    size_t from = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      const char c = s[i];
      if (c != '&' && c != '<' && c != '>' && !is_control(c)) continue;
      out_ += s.substr(from, i - from);
      if (c == '&') {
        const size_t k = reference_length(s.substr(i));
        out_ += k > 0 ? s.substr(i, k) : "&amp;";
        if (k > 0) i += k - 1;
      } else {
        out_ += c == '<' ? "&lt;" : c == '>' ? "&gt;" : "?";
      }
      from = i + 1;
    }
    put(s.substr(from));
  }

  void cdata(std::string_view s) {
    out_ += "<![CDATA[";
    for (char c : s) out_ += is_control(c) ? '?' : c;
    put("]]>");
  }

  // Only the line ends, so that the lines stay the file's.
  void line_ends(std::string_view s) {
    for (char c : s)
      if (c == '\n') out_ += '\n';
    put("");
  }

 private:
  const std::function<bool(std::string_view)>& take_;
  std::string out_;
  bool stopped_ = false;
};

// The elements open, the innermost last.
class Open {
 public:
  bool empty() const { return names_.empty(); }
  size_t depth() const { return names_.size(); }
  const std::string& top() const { return names_.back(); }
  void push(const std::string& name) { names_.push_back(name); }
  void pop(Writer& out) {
    out.tag("</", names_.back(), ">");
    names_.pop_back();
  }
  bool holds(std::string_view name) const {
    for (const std::string& n : names_)
      if (n == name) return true;
    return false;
  }

 private:
  std::vector<std::string> names_;
};

}  // namespace

SgmlEnd sgml_as_xml(std::string_view sgml, const std::function<bool(std::string_view)>& take) {
  const Names ended = ended_names(sgml);
  Writer out(take);
  Open open;
  bool fresh = false;  // the innermost element has had no element in it yet
  bool text = false;   // ... and has had text
  // Before the next tag: the innermost element ends here if it is a leaf
  // whose end tag is left out (the root is ended by its end tag only).
  auto settle = [&](const std::string* next_end) {
    if (!fresh) return;
    fresh = false;
    if (next_end != nullptr && *next_end == open.top()) return;
    if (open.depth() > 1 && (text || !ended.contains(open.top()))) open.pop(out);
  };
  auto finish = [&](SgmlEnd end) {
    out.flush();
    return out.stopped() ? SgmlEnd::stopped : end;
  };
  Scanner scan(sgml);
  std::string name;
  while (!out.stopped()) {
    const Token t = scan.next();
    switch (t.kind) {
      case Kind::text:
        if (open.empty()) {
          out.line_ends(t.text);
        } else {
          out.text(t.text);
          text = text || (fresh && !blank(t.text));
        }
        break;
      case Kind::cdata:
        if (open.empty()) {
          out.line_ends(t.text);
        } else {
          out.cdata(t.text);
          text = text || fresh;
        }
        break;
      case Kind::skipped:
        out.line_ends(t.text);
        break;
      case Kind::start:
      case Kind::empty:
        to_upper(t.text, name);
        settle(nullptr);
        if (t.kind == Kind::empty) {
          out.tag("<", name, "/>");
          if (open.empty()) return finish(SgmlEnd::finished);
          break;
        }
        if (open.depth() >= kDeepest) return finish(SgmlEnd::too_deep);
        out.tag("<", name, ">");
        open.push(name);
        fresh = true;
        text = false;
        break;
      case Kind::end:
        to_upper(t.text, name);
        settle(&name);
        if (!open.holds(name)) break;  // an end tag of nothing open: left out
        while (open.top() != name) open.pop(out);
        open.pop(out);
        fresh = false;
        if (open.empty()) return finish(SgmlEnd::finished);
        break;
      case Kind::cut_short:
        return finish(SgmlEnd::cut_short);
      case Kind::done:
        return finish(open.empty() ? SgmlEnd::empty : SgmlEnd::cut_short);
    }
  }
  return SgmlEnd::stopped;
}

}  // namespace tal::statement_parse
