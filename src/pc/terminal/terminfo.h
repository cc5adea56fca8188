// The few terminfo look-ups the terminal machine makes, kept apart because
// <term.h> defines a macro for every capability name.
#pragma once

#include <string>

namespace tal::pc {

// The number of colours of terminal type `term` (nullptr: $TERM) writing to
// `fd`, read before the full screen starts; -1 when the type is unknown.
int terminfo_colours(const char* term, int fd);

// Of the terminal of the current ncurses screen:
// a string capability ("" when absent);
std::string terminfo_string(const char* name);
// the sequence that sets cursor style `style` (DECSCUSR through the Ss
// capability; 0 the terminal's default, 2 block, 4 underline), "" when the
// terminal has none;
std::string terminfo_cursor_style(int style);
// the key code ncurses gives the key of capability `name`, 0 when none.
int terminfo_key_code(const char* name);

// A capability string without its padding marks ("$<5>"), to be written
// directly where the terminfo routines cannot be called.
std::string without_padding(const std::string& sequence);

}  // namespace tal::pc
