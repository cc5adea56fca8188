/* The floor program: a minimal ncurses program that draws a screen like
 * tal's (80 x 25, frames, a title, a record form), changes one row of it on
 * DOWN and redraws the whole screen with other text on W.
 * What it costs is the least a full-screen terminal program can cost; with
 * --version it only prints, the least a program linked with ncursesw costs
 * to start and end. */
#include <locale.h>
#include <ncurses.h>
#include <stdio.h>
#include <string.h>

static void frame(int top, int height) {
  mvaddch(top, 10, ACS_ULCORNER);
  mvhline(top, 11, ACS_HLINE, 58);
  mvaddch(top, 69, ACS_URCORNER);
  for (int r = top + 1; r < top + height - 1; ++r) {
    mvaddch(r, 10, ACS_VLINE);
    mvhline(r, 11, ' ', 58);
    mvaddch(r, 69, ACS_VLINE);
  }
  mvaddch(top + height - 1, 10, ACS_LLCORNER);
  mvhline(top + height - 1, 11, ACS_HLINE, 58);
  mvaddch(top + height - 1, 69, ACS_LRCORNER);
}

/* Every row of the screen written anew: the text and colours alternate. */
static void whole_screen(int round) {
  int rows = LINES < 25 ? LINES : 25;
  for (int r = 0; r < rows; ++r) {
    attrset(COLOR_PAIR((r + round) % 2 + 1));
    mvprintw(r, 0, "%-80.80s", round % 2 ? " Month        In       Out       Net   Balance  Money out"
                                         : " Category                        Money out  Share");
  }
  attrset(A_NORMAL);
}

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "--version") == 0) {
    printf("floor %s\n", curses_version());
    return 0;
  }
  setlocale(LC_ALL, "");
  initscr();
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  curs_set(0);
  start_color();
  init_pair(1, COLOR_WHITE, COLOR_BLUE);
  init_pair(2, COLOR_BLUE, COLOR_WHITE);
  mvprintw(1, 25, "The CHECKBOOK Floor Program");
  attron(COLOR_PAIR(1));
  frame(4, 3);
  frame(8, 3);
  frame(12, 9);
  mvprintw(5, 35, "CHECKS.26");
  mvprintw(9, 12, "  MAIN MENU -- Use PAGE UP and PAGE DOWN keys for HELP  ");
  mvprintw(16, 17, "900 of 900 records have been used");
  attroff(COLOR_PAIR(1));
  refresh();
  int record = 1, round = 0;
  for (;;) {
    int c = getch();
    if (c == 'q' || c == 'Q' || c == ERR) break;
    if (c == KEY_DOWN) {
      ++record;
      attron(COLOR_PAIR(1));
      frame(12, 9);
      mvprintw(14, 13, " Number %5d", record);
      mvprintw(16, 13, " Payee  Record %d", record);
      attroff(COLOR_PAIR(1));
      refresh();
    } else if (c == 'W') {
      whole_screen(++round);
      refresh();
    }
  }
  endwin();
  return 0;
}
