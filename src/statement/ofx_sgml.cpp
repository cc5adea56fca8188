// OFX 1's SGML as an element stream. An element with text is a leaf, ended
// at the next tag when its end tag is left out; an element without text
// stays open until its end tag or its parent's, so that an empty leaf
// whose end tag is left out holds the elements after it: the reader takes
// a leaf as part of the nearest aggregate it knows, and so reads them
// alike.
#include "statement/ofx_sgml.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tal::statement_parse {

namespace {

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

// A character XML 1.0 allows.
bool xml_char(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The reference XML knows at the start of `s` ("&amp;", "&#233;",
// "&#xE9;"): its length and its character; a length of 0 when `s` begins
// none.
struct Reference {
  size_t length = 0;
  uint32_t character = 0;
};

Reference reference_at(std::string_view s) {
  // The longest reference XML knows is "&#x10FFFF;".
  const size_t semicolon = s.substr(0, 11).find(';');
  if (semicolon == std::string_view::npos) return {};
  const std::string_view body = s.substr(1, semicolon - 1);
  constexpr std::pair<std::string_view, char> kNamed[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [named, c] : kNamed)
    if (body == named) return {semicolon + 1, static_cast<uint32_t>(c)};
  if (body.size() < 2 || body[0] != '#') return {};
  const bool hex = body[1] == 'x';
  const std::string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty()) return {};
  uint32_t value = 0;
  for (char c : digits) {
    if (!(hex ? is_hex(c) : is_digit(c))) return {};
    value = value * (hex ? 16 : 10) +
            static_cast<uint32_t>(is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  if (!xml_char(value)) return {};
  return {semicolon + 1, value};
}

void put_utf8(uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

using Kind = SgmlScanner::Kind;
Kind SgmlScanner::next() {
  const size_t n = s_.size();
  if (at_ >= n) return Kind::done;
  if (at_ == 0 && s_[0] != '<') return run(Kind::skipped, std::min(s_.find('<'), n));  // header
  if (s_[at_] != '<') return run(Kind::text, next_tag(at_));
  const std::string_view rest = s_.substr(at_);
  const char second = rest.size() > 1 ? rest[1] : '\0';
  if (is_name_start(second)) return tag(Kind::start, at_ + 1);
  if (second == '/' && rest.size() > 2 && is_name_start(rest[2])) return tag(Kind::end, at_ + 2);
  if (rest.starts_with("<!--")) return up_to(Kind::skipped, "-->", 4, false);
  if (rest.starts_with("<![CDATA[")) return up_to(Kind::cdata, "]]>", 9, true);
  if (second == '!' || second == '?') return up_to(Kind::skipped, ">", 2, false);
  return run(Kind::text, at_ + 1);  // a "<" that begins no tag
}

// The next "<" from `at`, or the end: text between tags is short.
size_t SgmlScanner::next_tag(size_t at) const {
  const size_t n = s_.size();
  for (const size_t near = std::min(n, at + 32); at < near; ++at)
    if (s_[at] == '<') return at;
  return std::min(s_.find('<', at), n);
}

Kind SgmlScanner::run(Kind kind, size_t end) {
  text_ = s_.substr(at_, end - at_);
  at_ = end;
  return kind;
}

// A construct from its opening (`open` bytes) to `close`; `inner` gives
// only what lies between.
Kind SgmlScanner::up_to(Kind kind, std::string_view close, size_t open, bool inner) {
  const size_t end = s_.find(close, at_ + open);
  if (end == std::string_view::npos) return Kind::cut_short;
  text_ =
      inner ? s_.substr(at_ + open, end - at_ - open) : s_.substr(at_, end + close.size() - at_);
  at_ = end + close.size();
  return kind;
}

// A tag: its name, then anything up to ">" left out. A "<" before the ">"
// ends the tag too.
Kind SgmlScanner::tag(Kind kind, size_t name_at) {
  size_t p = name_at;
  while (p < s_.size() && is_name_char(s_[p])) ++p;
  size_t close = p;
  while (close < s_.size() && s_[close] != '>' && s_[close] != '<') ++close;
  if (close == s_.size()) return Kind::cut_short;
  if (kind == Kind::start && s_[close] == '>' && close > p && s_[close - 1] == '/')
    kind = Kind::empty;
  text_ = s_.substr(name_at, p - name_at);
  at_ = s_[close] == '>' ? close + 1 : close;
  return kind;
}

std::string_view Sgml::decode(std::string_view raw, bool cdata) {
  auto plain = [&](unsigned char c) {
    return (c >= 0x20 && c != '&' && (c < 0x80 || utf8_)) || (c == '&' && cdata) || c == '\t' ||
           c == '\r' || c == '\n';
  };
  size_t i = 0;
  while (i < raw.size() && plain(static_cast<unsigned char>(raw[i]))) ++i;
  if (i == raw.size()) return raw;  // as it is, most text is
  text_.clear();
  size_t from = 0;  // the plain characters from here are copied as they are
  for (; i < raw.size(); ++i) {
    const auto c = static_cast<unsigned char>(raw[i]);
    if (plain(c)) continue;
    text_ += raw.substr(from, i - from);
    from = i + 1;
    if (c == '&') {
      const Reference r = reference_at(raw.substr(i));
      if (r.length == 0) {
        text_ += '&';
      } else {
        put_utf8(r.character, text_);
        i += r.length - 1;
        from = i + 1;
      }
    } else if (c >= 0x80) {
      put_utf8(c, text_);
    } else {
      text_ += '?';
    }
  }
  text_ += raw.substr(from);
  return text_;
}

int Sgml::line() {
  const size_t to = std::min(at_, s_.size());
  size_t i = counted_;
  // Eight bytes at a time: a high bit for each byte that is a line end.
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu, kEnds = 0x0A0A0A0A0A0A0A0Au;
  for (; i + 8 <= to; i += 8) {
    uint64_t v = 0;
    std::memcpy(&v, s_.data() + i, 8);
    v ^= kEnds;
    lines_ += std::popcount(~(((v & kLow7) + kLow7) | v | kLow7));
  }
  for (; i < to; ++i) lines_ += s_[i] == '\n';
  counted_ = std::max(counted_, to);
  return lines_;
}

}  // namespace tal::statement_parse
