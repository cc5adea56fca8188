// OFX 1 is SGML: header lines "KEY:VALUE" before the first tag, and
// elements whose end tag may be left out. It is read here into the element
// stream that the XML parser gives for OFX 2, so that one reader reads both.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tal::statement_parse {

enum class SgmlEnd {
  finished,   // the first element (the root) was ended; what follows is left out
  stopped,    // the reader stopped
  cut_short,  // the file ends inside an element, a tag or a comment
  empty,      // there is no element
  too_deep,   // elements nest deeper than any statement's
};

// Elements deeper than this are no statement (OFX nests about eight).
inline constexpr size_t kDeepestElement = 256;

// The tokens of the SGML in order: text, tags, CDATA, what is left out.
class SgmlScanner {
 public:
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
  explicit SgmlScanner(std::string_view s) : s_(s) {}
  size_t at() const { return at_; }
  Kind next();
  // The last token's characters, or for a tag its name.
  std::string_view text() const { return text_; }

 private:
  size_t next_tag(size_t at) const;
  Kind run(Kind kind, size_t end);
  Kind up_to(Kind kind, std::string_view close, size_t open, bool inner);
  Kind tag(Kind kind, size_t name_at);

  std::string_view s_;
  size_t at_ = 0;
  std::string_view text_;
};

// Names are compared without regard to case, as SGML compares them.
inline bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

inline bool blank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

// The SGML read as XML would read the same text with every end tag written:
// the header left out; a leaf (an element with text) ended at the next tag
// when its end tag is left out, any other element at its end tag or its
// parent's; an end tag of nothing open left out. Comments, processing
// instructions and declarations are left out, CDATA sections are text as
// written, and the references XML knows ("&amp;", "&#233;", "&#xE9;") are
// read; any other "&" is itself. Text that is not UTF-8 is read as ISO
// 8859-1 (code page 1252 as banks write it); control characters other than
// tab and line ends are read as "?".
//
// `read` hands the elements to `to` with the calls an XML parser makes:
// to.start(name) with the name as written, to.end(), and when
// to.wants_text() the innermost element's text to to.text(utf8, lasting),
// `lasting` when the text is the file's own bytes, there until the reading
// ends; it stops when to.stopped().
class Sgml {
 public:
  Sgml(std::string_view text, bool utf8) : s_(text), utf8_(utf8) {}
  template <class Stream>
  SgmlEnd read(Stream& to);
  // The line of the token being handed on, from 1.
  int line();

 private:
  using Kind = SgmlScanner::Kind;
  // The text as XML reads it: `raw` itself, or `text_` made from it.
  std::string_view decode(std::string_view raw, bool cdata);

  std::string_view s_;
  bool utf8_;
  size_t at_ = 0;  // where the token being handed on begins
  size_t counted_ = 0;
  int lines_ = 1;  // the lines up to `counted_`
  std::string text_;
};

template <class Stream>
SgmlEnd Sgml::read(Stream& to) {
  std::vector<std::string_view> open;
  open.reserve(16);
  bool fresh = false;  // the innermost element has had no element in it yet
  bool leaf = false;   // ... and has had text
  // Before the next tag: the innermost element ends here if it is a leaf
  // whose end tag is left out (the root is ended by its end tag only).
  auto settle = [&](std::string_view next_end) {
    if (!fresh) return;
    fresh = false;
    if (leaf && open.size() > 1 && !same_name(next_end, open.back())) {
      open.pop_back();
      to.end();
    }
  };
  SgmlScanner scan(s_);
  while (!to.stopped()) {
    at_ = scan.at();
    const Kind kind = scan.next();
    const std::string_view text = scan.text();
    switch (kind) {
      case Kind::text:
      case Kind::cdata:
        if (open.empty()) break;
        leaf = leaf || (fresh && (kind == Kind::cdata || !blank(text)));
        if (to.wants_text()) {
          const std::string_view decoded = decode(text, kind == Kind::cdata);
          to.text(decoded, decoded.data() != text_.data());
        }
        break;
      case Kind::skipped:
        break;
      case Kind::start:
        settle({});
        if (to.stopped()) break;
        if (open.size() >= kDeepestElement) return SgmlEnd::too_deep;
        open.push_back(text);
        fresh = true;
        leaf = false;
        to.start(text);
        break;
      case Kind::empty:
        settle({});
        if (to.stopped()) break;
        to.start(text);
        if (to.stopped()) break;
        to.end();
        if (open.empty()) return SgmlEnd::finished;
        break;
      case Kind::end: {
        settle(text);
        size_t k = open.size();
        while (k > 0 && !same_name(open[k - 1], text)) --k;
        if (k == 0) break;  // an end tag of nothing open: left out
        while (open.size() >= k && !to.stopped()) {
          open.pop_back();
          to.end();
        }
        fresh = false;
        if (open.empty()) return SgmlEnd::finished;
        break;
      }
      case Kind::cut_short:
        return SgmlEnd::cut_short;
      case Kind::done:
        return open.empty() ? SgmlEnd::empty : SgmlEnd::cut_short;
    }
  }
  return SgmlEnd::stopped;
}

}  // namespace tal::statement_parse
