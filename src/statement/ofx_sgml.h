// OFX 1 is SGML: header lines "KEY:VALUE" before the first tag, and
// elements whose end tag may be left out. It is written here as XML of the
// same lines, for the XML parser that reads OFX 2, so that both are one
// element stream read by one reader.
#pragma once

#include <functional>
#include <string_view>

namespace tal::statement_parse {

enum class SgmlEnd {
  finished,   // the first element (the root) was ended; what follows is left out
  stopped,    // `take` asked to stop
  cut_short,  // the file ends inside an element, a tag or a comment
  empty,      // there is no element
  too_deep,   // elements nest deeper than any statement's
};

// Hands `take` the XML, a piece at a time (it returns false to stop): the
// header left out, every element ended where SGML ends it (a leaf at the next
// tag, an element with content at its end tag or its parent's), names in
// capitals, "&", "<" and ">" of the text escaped unless "&" begins a
// reference XML knows, comments, processing instructions and declarations
// left out (their line ends kept), CDATA sections kept, and control
// characters other than tab and line ends written "?". Every line end is
// kept, so the XML's lines are the file's.
SgmlEnd sgml_as_xml(std::string_view sgml, const std::function<bool(std::string_view)>& take);

}  // namespace tal::statement_parse
