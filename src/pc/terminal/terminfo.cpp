/*
 * Looks up terminfo capabilities of the current terminal, turning absent ones into empty strings
 * or 0, while the colour count sets up a terminal of its own and then restores the previous one.
 */
#include "pc/terminal/terminfo.h"

#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace tal::pc {

namespace {

const char* capability(const char* name) {
  char* s = tigetstr(name);
  // tigetstr gives (char*)-1 when the name is no string capability and null when it is absent.
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return nullptr;
  return s;
}

}  // namespace

int terminfo_colours(const char* term, int fd) {
  TERMINAL* saved = cur_term;
  int err = 0;
  if (setupterm(term, fd, &err) != OK) {
    set_curterm(saved);
    return -1;
  }
  int colours = tigetnum("colors");
  TERMINAL* mine = cur_term;
  // The saved terminal becomes current again before ours is freed, so cur_term is not left
  // pointing at freed memory.
  set_curterm(saved);
  del_curterm(mine);
  return colours < 0 ? 0 : colours;
}

std::string terminfo_string(const char* name) {
  const char* s = capability(name);
  return s ? std::string(s) : std::string();
}

std::string terminfo_cursor_style(int style) {
  const char* ss = capability("Ss");
  if (ss == nullptr) return {};
  const char* out = tiparm(ss, style);
  return out ? std::string(out) : std::string();
}

int terminfo_key_code(const char* name) {
  const char* s = capability(name);
  if (s == nullptr) return 0;
  int code = key_defined(s);
  return code > 0 ? code : 0;
}

std::string without_padding(const std::string& sequence) {
  std::string out;
  for (size_t i = 0; i < sequence.size(); ++i) {
    if (sequence[i] == '$' && i + 1 < sequence.size() && sequence[i + 1] == '<') {
      size_t end = sequence.find('>', i);
      // An unclosed "$<" is copied as it stands; "a$<5>b" becomes "ab".
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    out.push_back(sequence[i]);
  }
  return out;
}

}  // namespace tal::pc
