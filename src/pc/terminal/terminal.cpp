// The terminal machine. It is the one owner of ncurses: the full screen
// begins and ends here, on every path out of the program (normal end,
// SIGTERM, SIGHUP, crashes through the handlers of signals.h).
#include "pc/terminal/terminal.h"

#define NCURSES_NOMACROS 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "pc/files/posix.h"
#include "pc/printer/port.h"
#include "pc/speaker/speaker.h"
#include "pc/statement_parsers.h"
#include "pc/terminal/cells.h"
#include "pc/terminal/key_decoder.h"
#include "pc/terminal/signals.h"
#include "pc/terminal/terminfo.h"

namespace tal::pc {

namespace {

constexpr int kEscDelayMs = 25;
// Cursor shapes the BIOS reports at start-up (the terminal's own cursor).
constexpr uint16_t kStartupShapeColour = 0x0607;
constexpr uint16_t kStartupShapeMono = 0x0B0C;
// Wakes for input that give no key; past this many in a row the input is
// taken as gone (a terminal that reports input and has none).
constexpr int kEmptyWakeLimit = 100;

int64_t now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

class TerminalMachine final : public Machine {
 public:
  explicit TerminalMachine(TerminalOptions options)
      : opt_(std::move(options)),
        speaker_(sound_output_for(opt_.sound.c_str()), [this] { bell(); }) {
    signals::install();
    speaker_.set_audible(false);  // until the full screen begins
    speaker_.wait_for_screen();
    for (auto& c : adapter_) c = Cell{0x20, 0x07};
    for (auto& c : driver_) c = Cell{0x20, 0x07};
    if (opt_.utf8) {
      utf8_ = *opt_.utf8;
    } else {
      const char* set = nl_langinfo(CODESET);
      utf8_ = set != nullptr && std::strcmp(set, "UTF-8") == 0;
    }
  }

  ~TerminalMachine() override {
    end_full_screen();
    if (own_tty_ >= 0) close(own_tty_);
  }

  // --- Video -------------------------------------------------------------
  ScreenBuffer& video() override { return adapter_; }

  uint16_t equipment_list() override {
    choose_adapter();
    return palette_ == Palette::mono ? kEquipmentMonochrome : kEquipmentColour;
  }

  void set_cursor(int row, int col) override {
    row_ = row;
    col_ = col;
  }
  void get_cursor(int& row, int& col) override {
    row = row_;
    col = col_;
  }
  // Before the adapter is chosen the shape is only kept: a command that
  // never shows the screen reads no terminal database.
  void set_cursor_shape(uint16_t shape) override {
    shape_ = shape;
    shape_set_ = true;
  }
  uint16_t cursor_shape() override {
    choose_adapter();
    return shape_;
  }

  void begin_full_screen() override;
  void end_full_screen() override;
  bool terminal_present() override;

  // --- Keyboard ------------------------------------------------------------
  uint16_t read_key() override;
  bool key_available() override;
  bool wait_key(int ms) override;
  uint8_t shift_state() override { return last_shift_; }

  // --- Clock -----------------------------------------------------------------
  uint32_t ticks() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t timer = static_cast<uint64_t>(ts.tv_sec) * 1193182ULL +
                     static_cast<uint64_t>(ts.tv_nsec) * 1193182ULL / 1'000'000'000ULL;
    return static_cast<uint32_t>(timer / 65536ULL);
  }
  void sleep_units(uint32_t units) override;
  Date today() override {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  }

  // --- Speaker ---------------------------------------------------------------
  void port_out(uint16_t port, uint8_t value) override { speaker_.port_out(port, value, now_ns()); }
  uint8_t port_in(uint16_t port) override { return speaker_.port_in(port); }
  void speaker_hold(uint32_t units) override { speaker_.hold(units, now_ns()); }
  bool sound_heard() override { return speaker_.output() != SoundOutput::off; }
  void flash() override {
    if (full_) ::flash();
  }

  // --- Printer ---------------------------------------------------------------
  uint8_t printer_status() override { return printer().status(); }
  void printer_write(uint8_t byte) override { printer().write(byte); }
  bool printer_end_job() override { return printer().end_job(); }
  bool printer_failed() override { return printer().failed(); }
  void printer_begin_job(std::string_view title) override { printer().begin_job(title); }
  std::vector<std::string> printer_failures() override {
    return printer_ ? printer_->failures() : std::vector<std::string>{};
  }

  // --- Console ---------------------------------------------------------------
  void console_error(std::string_view cp437_text) override {
    std::string text = console_text(cp437_text, utf8_);
    if (full_) {
      held_err_ += text;  // told once the full screen has ended
    } else {
      write_all(opt_.err_fd, text);
    }
  }
  void console_out(std::string_view text) override {
    if (full_) {
      held_out_ += text;
    } else {
      out_written(write_all(opt_.out_fd, text));
    }
  }
  int console_out_error() override { return out_error_; }
  int console_export(std::string_view cp437_text) override {
    return write_all(opt_.out_fd, export_text(cp437_text));
  }
  int console_read_key_echo() override;

  Extent terminal_extent() override;
  void show_large_view(const Cell* cells, Extent extent) override;

  // --- Large print driver --------------------------------------------------
  uint16_t large_print_probe() override { return opt_.large_print ? kLargePrintSignature : 0; }
  ScreenBuffer* large_print_buffer() override {
    if (!opt_.large_print) return nullptr;
    driver_active_ = true;
    return &driver_;
  }
  void large_print_end() override { driver_active_ = false; }

  // --- Files -----------------------------------------------------------------
  Files& files() override { return files_; }
  StatementParsers& statement_parsers() override { return parsers_; }

 private:
  const ScreenBuffer& shown() const { return driver_active_ ? driver_ : adapter_; }
  void open_terminal();
  void choose_adapter();
  void flush();
  void flush_view();
  void place_cursor(bool changed, Extent shown, int top, int left);
  struct Look {
    attr_t attr;
    short pair;
  };
  Look look_for(uint8_t attr);
  bool draw_changes(const Cell* now, Cell* drawn, int count, bool valid, int y, int x);
  void draw_run(int y, int x, const Cell* cells, int count);
  short pair_for(int fg, int bg);
  void check_size();
  void centre();
  void resize();
  std::string show_cursor(CursorLook look);
  void arm_restore(const std::string& sequence) {
    signals::arm_restore(tty_out_, have_shell_modes_ ? tty_in_ : -1, shell_modes_, sequence);
  }
  void service();
  bool fetch_keys();
  std::optional<CursesKey> read_curses();
  void block(int64_t deadline_ns, bool watch_input);
  bool ending(bool always_throw);
  void bell();
  PrinterDevice& printer();

  TerminalOptions opt_;
  bool utf8_ = true;

  // The adapter and the large print driver's buffer.
  ScreenBuffer adapter_{};
  ScreenBuffer driver_{};
  bool driver_active_ = false;
  int row_ = 0, col_ = 0;
  uint16_t shape_ = kStartupShapeColour;
  uint16_t startup_shape_ = kStartupShapeColour;
  bool adapter_chosen_ = false;
  bool shape_set_ = false;              // the program set a shape before the adapter was chosen
  Palette palette_ = Palette::sixteen;  // of the adapter reported
  Palette drawing_ = Palette::sixteen;  // what the terminal shows

  // The terminal of the full screen.
  int tty_in_ = -1, tty_out_ = -1, own_tty_ = -1;
  bool full_ = false;
  SCREEN* screen_ = nullptr;
  FILE* screen_in_ = nullptr;
  FILE* screen_out_ = nullptr;
  termios shell_modes_{};
  bool have_shell_modes_ = false;
  bool too_small_ = false;
  int top_ = 0, left_ = 0;  // where the 80 x 25 screen stands in a larger terminal
  int rows_shown_ = kRows;  // 24 in an 80 x 24 terminal: row 24 is left out
  ScreenBuffer drawn_{};
  bool drawn_valid_ = false;
  // The large view shown in place of the screen, and its cells as drawn.
  const Cell* view_ = nullptr;
  Extent view_extent_{};
  std::vector<Cell> view_drawn_;
  int drawn_row_ = -1, drawn_col_ = -1;
  std::optional<CursorLook> drawn_look_;
  std::string style_block_, style_underline_, style_default_;
  bool style_changed_ = false;
  std::string restore_sequence_;
  std::array<short, 16 * 8> pairs_{};
  short next_pair_ = 1;
  std::string held_err_, held_out_;
  int out_error_ = 0;  // the first failed write to standard output
  void out_written(int err) {
    if (out_error_ == 0) out_error_ = err;
  }

  // Keys.
  KeyDecoder decoder_;
  std::deque<BiosKey> pending_;
  std::optional<CursesKey> lookahead_;
  uint8_t last_shift_ = 0;
  bool input_gone_ = false;
  int input_wakes_ = 0;  // wakes for input since a key was last read
  bool termination_thrown_ = false;

  Speaker speaker_;
  std::unique_ptr<PrinterDevice> printer_;
  PosixFiles files_;
  LibraryParsers parsers_;
};

// --- The terminal and the adapter ---------------------------------------------

void TerminalMachine::open_terminal() {
  if (tty_in_ >= 0) return;
  if (opt_.tty_in >= 0 && opt_.tty_out >= 0) {
    tty_in_ = opt_.tty_in;
    tty_out_ = opt_.tty_out;
  } else if (isatty(opt_.in_fd) && isatty(opt_.out_fd)) {
    tty_in_ = opt_.in_fd;
    tty_out_ = opt_.out_fd;
  } else if ((own_tty_ = open("/dev/tty", O_RDWR | O_CLOEXEC)) >= 0) {
    tty_in_ = tty_out_ = own_tty_;
  } else {
    tty_in_ = opt_.in_fd;
    tty_out_ = opt_.out_fd;
  }
}

// The terminal open_terminal found; without one it fell back on standard
// input and output, which are then not both terminals.
bool TerminalMachine::terminal_present() {
  open_terminal();
  return isatty(tty_in_) && isatty(tty_out_);
}

void TerminalMachine::choose_adapter() {
  if (adapter_chosen_) return;
  adapter_chosen_ = true;
  open_terminal();
  int colours = opt_.no_color
                    ? 0
                    : terminfo_colours(opt_.term.empty() ? nullptr : opt_.term.c_str(), tty_out_);
  palette_ = drawing_ = palette_for(colours, opt_.no_color);
  startup_shape_ = palette_ == Palette::mono ? kStartupShapeMono : kStartupShapeColour;
  if (!shape_set_) shape_ = startup_shape_;
}

void TerminalMachine::begin_full_screen() {
  if (full_) return;
  choose_adapter();
  have_shell_modes_ = tcgetattr(tty_in_, &shell_modes_) == 0;
  // Duplicates that no printer command inherits.
  screen_out_ = fdopen(fcntl(tty_out_, F_DUPFD_CLOEXEC, 0), "w");
  screen_in_ = fdopen(fcntl(tty_in_, F_DUPFD_CLOEXEC, 0), "r");
  use_tioctl(TRUE);  // the terminal's real size, even where LINES and COLUMNS are set
  if (screen_out_ && screen_in_)
    screen_ = newterm(opt_.term.empty() ? nullptr : opt_.term.c_str(), screen_out_, screen_in_);
  // A terminal that cannot address the cursor (TERM=dumb) cannot show
  // the screen either.
  if (screen_ != nullptr) {
    set_term(screen_);
    if (terminfo_string("cup").empty()) {
      delscreen(screen_);
      screen_ = nullptr;
      if (have_shell_modes_) tcsetattr(tty_in_, TCSANOW, &shell_modes_);  // newterm's modes
    }
  }
  if (screen_ == nullptr) {
    if (screen_in_) std::fclose(screen_in_);
    if (screen_out_) std::fclose(screen_out_);
    screen_in_ = screen_out_ = nullptr;
    const char* term = opt_.term.empty() ? std::getenv("TERM") : opt_.term.c_str();
    throw TerminalUnusable{std::string("cannot drive the terminal (TERM=") + (term ? term : "") +
                           ")"};
  }
  set_term(screen_);
  raw();  // Ctrl+C and Ctrl+Z are keys of the program
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  set_escdelay(kEscDelayMs);
  drawing_ = palette_;
  if (drawing_ != Palette::mono && (!has_colors() || start_color() != OK)) drawing_ = Palette::mono;
  pairs_.fill(0);
  next_pair_ = 1;

  decoder_ = KeyDecoder(terminfo_key_code);
  int own_code = kFirstOwnKeyCode;
  for (const FallbackSequence& f : fallback_sequences()) {
    if (key_defined(f.sequence) != 0) continue;  // the terminal's entry has it
    if (f.key_code != 0) {
      define_key(f.sequence, f.key_code);
    } else {
      define_key(f.sequence, own_code);
      decoder_.bind(own_code++, BiosKey{f.value, 0});
    }
  }

  style_block_ = terminfo_cursor_style(2);
  style_underline_ = terminfo_cursor_style(4);
  style_default_ = terminfo_cursor_style(0);
  style_changed_ = false;
  restore_sequence_ = without_padding(terminfo_string("sgr0") + terminfo_string("rmkx") +
                                      terminfo_string("cnorm") + terminfo_string("rmcup"));
  arm_restore(restore_sequence_);

  full_ = true;
  speaker_.set_audible(true);
  input_gone_ = false;
  input_wakes_ = 0;
  check_size();
  centre();
  flush();
}

void TerminalMachine::end_full_screen() {
  if (!full_) return;
  // A sound still playing ends first: the audio library's complaints are
  // hushed on standard error, where the held messages are about to go.
  speaker_.set_audible(false);
  if (style_changed_) write_all(tty_out_, style_default_);
  endwin();
  signals::disarm_restore();
  delscreen(screen_);
  screen_ = nullptr;
  std::fclose(screen_in_);
  std::fclose(screen_out_);
  screen_in_ = screen_out_ = nullptr;
  if (have_shell_modes_) tcsetattr(tty_in_, TCSANOW, &shell_modes_);
  full_ = false;
  pending_.clear();
  lookahead_.reset();
  if (!held_out_.empty()) out_written(write_all(opt_.out_fd, held_out_));
  if (!held_err_.empty()) write_all(opt_.err_fd, held_err_);
  held_out_.clear();
  held_err_.clear();
}

// --- Drawing -----------------------------------------------------------------

short TerminalMachine::pair_for(int fg, int bg) {
  short& p = pairs_[static_cast<size_t>(fg * 8 + bg)];
  if (p == 0) {
    if (next_pair_ >= COLOR_PAIRS) return 0;  // out of pairs: the terminal's default colours
    init_pair(next_pair_, static_cast<short>(fg), static_cast<short>(bg));
    p = next_pair_++;
  }
  return p;
}

// The attributes and colour pair a cell's attribute byte is drawn with.
TerminalMachine::Look TerminalMachine::look_for(uint8_t attr) {
  CellStyle s = style_for(attr, drawing_);
  attr_t a = A_NORMAL;
  if (s.bold) a |= A_BOLD;
  if (s.blink) a |= A_BLINK;
  if (s.reverse) a |= A_REVERSE;
  return {a, s.fg >= 0 ? pair_for(s.fg, s.bg) : static_cast<short>(0)};
}

// The cells of one row that differ from those drawn (all of them when the
// drawn ones are not `valid`), each run of them drawn as one string from
// y, x; true when any was.
bool TerminalMachine::draw_changes(const Cell* now, Cell* drawn, int count, bool valid, int y,
                                   int x) {
  bool changed = false;
  auto same = [&](int i) { return valid && now[i] == drawn[i]; };
  for (int i = 0; i < count;) {
    if (same(i)) {
      ++i;
      continue;
    }
    int j = i + 1;
    while (j < count && !same(j)) ++j;
    // A view wider than the screen goes out in pieces of its width.
    for (int k = i; k < j; k += kCols) draw_run(y, x + k, now + k, std::min(j - k, kCols));
    std::copy(now + i, now + j, drawn + i);
    changed = true;
    i = j;
  }
  return changed;
}

// A run of at most kCols cells of one row, handed to ncurses as one string
// at y, x.
void TerminalMachine::draw_run(int y, int x, const Cell* cells, int count) {
  std::optional<uint8_t> attr;
  Look look{};
  if (utf8_) {
    std::array<cchar_t, kCols> run;
    for (int i = 0; i < count; ++i) {
      if (attr != cells[i].attr) look = look_for(*(attr = cells[i].attr));
      wchar_t text[2] = {static_cast<wchar_t>(unicode_glyph(cells[i].ch)), 0};
      setcchar(&run[i], text, look.attr, look.pair, nullptr);
    }
    mvwadd_wchnstr(stdscr, y, x, run.data(), count);
  } else {
    std::array<chtype, kCols> run;
    for (int i = 0; i < count; ++i) {
      if (attr != cells[i].attr) look = look_for(*(attr = cells[i].attr));
      char acs = acs_glyph(cells[i].ch);
      chtype glyph = acs ? NCURSES_ACS(acs) : static_cast<unsigned char>(ascii_glyph(cells[i].ch));
      run[i] = glyph | look.attr | static_cast<chtype>(COLOR_PAIR(look.pair));
    }
    mvwaddchnstr(stdscr, y, x, run.data(), count);
  }
}

// Sets the cursor's visibility; returns the cursor style sequence to send
// once ncurses has written its output (the style is not ncurses' own).
std::string TerminalMachine::show_cursor(CursorLook look) {
  std::string style;
  switch (look) {
    case CursorLook::hidden:
      curs_set(0);
      break;
    case CursorLook::normal:
      curs_set(1);
      if (style_changed_) style = style_default_;
      break;
    case CursorLook::underline:
      curs_set(1);
      style = style_underline_;
      break;
    case CursorLook::block:
      curs_set(style_block_.empty() ? 2 : 1);
      style = style_block_;
      break;
  }
  if (!style.empty() && !style_changed_) {
    style_changed_ = true;
    arm_restore(style_default_ + restore_sequence_);
  }
  return style;
}

// Brings the terminal up to date: the changed cells, the cursor.
void TerminalMachine::flush() {
  if (!full_ || too_small_) return;
  if (view_) return flush_view();
  const ScreenBuffer& b = shown();
  bool changed = false;
  for (int row = 0; row < rows_shown_; ++row) {
    const int first = row * kCols;
    changed =
        draw_changes(&b[first], &drawn_[first], kCols, drawn_valid_, top_ + row, left_) || changed;
  }
  drawn_valid_ = true;
  place_cursor(changed, {rows_shown_, kCols}, top_, left_);
}

// The large view from the top row, in the middle of a terminal wider than
// it; as much of it as the terminal holds.
void TerminalMachine::flush_view() {
  int rows = 0, cols = 0;
  getmaxyx(stdscr, rows, cols);
  const Extent e = view_extent_;
  const Extent shown{std::min(rows, e.rows), std::min(cols, e.cols)};
  const int left = std::max(cols - e.cols, 0) / 2;
  const size_t n = static_cast<size_t>(e.rows * e.cols);
  const bool valid = drawn_valid_ && view_drawn_.size() == n;
  if (!valid) view_drawn_.assign(n, Cell{});
  bool changed = false;
  for (int y = 0; y < shown.rows; ++y) {
    const size_t first = static_cast<size_t>(y * e.cols);
    changed =
        draw_changes(&view_[first], &view_drawn_[first], shown.cols, valid, y, left) || changed;
  }
  drawn_valid_ = true;
  place_cursor(changed, shown, 0, left);
}

// The cursor where the screen or view shown at `top`, `left` puts it,
// and the terminal brought up to date when anything changed.
void TerminalMachine::place_cursor(bool changed, Extent shown, int top, int left) {
  bool inside = row_ >= 0 && row_ < shown.rows && col_ >= 0 && col_ < shown.cols;
  CursorLook look = inside ? cursor_look(shape_, startup_shape_) : CursorLook::hidden;
  std::string style;
  if (look != drawn_look_) {
    style = show_cursor(look);
    drawn_look_ = look;
    changed = true;
  }
  int row = inside ? row_ : shown.rows - 1, col = inside ? col_ : 0;
  if (row != drawn_row_ || col != drawn_col_) changed = true;
  if (changed) {
    wmove(stdscr, top + row, left + col);
    wrefresh(stdscr);
    drawn_row_ = row;
    drawn_col_ = col;
  }
  if (!style.empty()) write_all(tty_out_, style);
}

void TerminalMachine::check_size() {
  int rows = 0, cols = 0;
  getmaxyx(stdscr, rows, cols);
  // No screen draws on row 24, so an 80 x 24 terminal shows all of it.
  too_small_ = rows < kLeastRows || cols < kCols;
  rows_shown_ = rows < kRows ? kLeastRows : kRows;
  werase(stdscr);
  clearok(curscr, TRUE);  // everything is drawn again
  drawn_valid_ = false;
  drawn_look_.reset();
  drawn_row_ = drawn_col_ = -1;
  if (too_small_) {
    std::string text = too_small_text(cols, rows);
    wattrset(stdscr, A_NORMAL);
    mvwaddnstr(stdscr, 0, 0, text.c_str(), cols);
    curs_set(0);
    wrefresh(stdscr);
  }
}

// A terminal larger than the screen shows it in its middle.
void TerminalMachine::centre() {
  int rows = 0, cols = 0;
  getmaxyx(stdscr, rows, cols);
  top_ = too_small_ ? 0 : (rows - rows_shown_) / 2;
  left_ = too_small_ ? 0 : (cols - kCols) / 2;
}

Extent TerminalMachine::terminal_extent() {
  if (!full_ || too_small_) return {};
  int rows = 0, cols = 0;
  getmaxyx(stdscr, rows, cols);
  return {rows, cols};
}

// The screen and a view stand in different places: the terminal is drawn
// again whole.
void TerminalMachine::show_large_view(const Cell* cells, Extent extent) {
  view_ = cells;
  view_extent_ = extent;
  view_drawn_.clear();
  if (!full_ || too_small_) return;
  werase(stdscr);
  drawn_valid_ = false;
  drawn_row_ = drawn_col_ = -1;
}

void TerminalMachine::resize() {
  winsize ws{};
  if (ioctl(tty_out_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resize_term(ws.ws_row, ws.ws_col);
  check_size();
  centre();
  flush();
}

// --- Waiting ------------------------------------------------------------------

// What signals have told since the last look: a resize is carried out.
void TerminalMachine::service() {
  signals::drain_wake();
  if (signals::take_resize() && full_) resize();
}

// Blocks in the kernel until the terminal has input (when watched), a
// signal arrives or the deadline passes.
void TerminalMachine::block(int64_t deadline_ns, bool watch_input) {
  int64_t wake = deadline_ns;
  pollfd fds[2];
  nfds_t n = 0;
  if (signals::wake_fd() >= 0) fds[n++] = pollfd{signals::wake_fd(), POLLIN, 0};
  int input = -1;
  if (watch_input && full_) {
    // The screen waits for a key: it is drawn, the audio may open.
    speaker_.screen_drawn();
    input = static_cast<int>(n);
    fds[n++] = pollfd{tty_in_, POLLIN, 0};
  }
  timespec ts{};
  timespec* timeout = nullptr;
  if (wake >= 0) {
    int64_t left = wake - now_ns();
    if (left < 0) left = 0;
    ts.tv_sec = static_cast<time_t>(left / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(left % 1'000'000'000);
    timeout = &ts;
  }
  int r = ppoll(fds, n, timeout, nullptr);
  if (r > 0 && input >= 0) {
    short ev = fds[input].revents;
    if (ev & (POLLHUP | POLLERR | POLLNVAL)) input_gone_ = true;
    if ((ev & POLLIN) && ++input_wakes_ > kEmptyWakeLimit) input_gone_ = true;
  }
  service();
}

// The first blocking call after SIGTERM or SIGHUP throws; later ones (the
// save that follows) return at once, except read_key, which has no key to
// give.
bool TerminalMachine::ending(bool always_throw) {
  if (!signals::terminate_requested()) return false;
  if (always_throw || !termination_thrown_) {
    termination_thrown_ = true;
    throw Terminated{};
  }
  return true;
}

std::optional<CursesKey> TerminalMachine::read_curses() {
  wtimeout(stdscr, 0);
  wint_t ch = 0;
  int r = wget_wch(stdscr, &ch);
  if (r == ERR) return std::nullopt;
  return CursesKey{r == KEY_CODE_YES, static_cast<int>(ch)};
}

// Decodes what the terminal has ready until a key value is waiting; false
// when there is none.
bool TerminalMachine::fetch_keys() {
  while (pending_.empty()) {
    std::optional<CursesKey> key = lookahead_ ? lookahead_ : read_curses();
    lookahead_.reset();
    if (!key) {
      if (input_gone_) signals::request_terminate();
      return false;
    }
    input_wakes_ = 0;
    if (key->is_code && key->value == KEY_RESIZE) {
      resize();
      continue;
    }
    // After ESC, a character already there (within the escape delay) makes
    // an Alt key.
    std::optional<CursesKey> following;
    if (!key->is_code && key->value == 0x1B) following = read_curses();
    DecodedKeys d = decoder_.decode(*key, following);
    if (following && !d.took_following) lookahead_ = following;
    if (too_small_) continue;  // typed blind while the screen cannot be shown
    for (const BiosKey& k : d.keys) pending_.push_back(k);
  }
  return true;
}

uint16_t TerminalMachine::read_key() {
  if (!full_) begin_full_screen();
  service();
  for (;;) {
    ending(true);
    if (fetch_keys()) {
      BiosKey k = pending_.front();
      pending_.pop_front();
      last_shift_ = k.shift;
      speaker_.key_read();
      return k.value;
    }
    if (signals::terminate_requested()) continue;
    flush();
    block(-1, true);
  }
}

bool TerminalMachine::key_available() {
  if (!full_) return false;
  service();
  flush();
  return fetch_keys();
}

bool TerminalMachine::wait_key(int ms) {
  int64_t deadline = now_ns() + static_cast<int64_t>(ms) * 1'000'000;
  service();
  flush();
  for (;;) {
    if (ending(false)) return false;
    if (!full_) {
      if (now_ns() >= deadline) return false;
      block(deadline, false);
      continue;
    }
    if (fetch_keys()) return true;
    if (signals::terminate_requested()) continue;
    if (now_ns() >= deadline) return false;
    flush();
    block(deadline, true);
  }
}

void TerminalMachine::sleep_units(uint32_t units) {
  service();
  if (ending(false) || units == 0) return;
  flush();
  int64_t deadline = now_ns() + std::llround(units * kDelayUnitSeconds * 1e9);
  while (now_ns() < deadline) {
    block(deadline, false);
    if (ending(false)) return;
  }
}

// --- Console ------------------------------------------------------------------

int TerminalMachine::console_read_key_echo() {
  int fd = opt_.in_fd;
  termios saved{};
  bool tty = isatty(fd) && tcgetattr(fd, &saved) == 0;
  if (tty) {
    termios one = saved;
    one.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    one.c_cc[VMIN] = 1;
    one.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &one);
  }
  int result = -1;
  for (;;) {
    unsigned char b = 0;
    ssize_t n = ::read(fd, &b, 1);
    if (n == 1) {
      result = b;
      break;
    }
    if (n < 0 && errno == EINTR && !signals::terminate_requested()) continue;
    break;  // end of input, an error, or an end asked for: no answer
  }
  if (tty) {
    // The rest of a key's sequence (a cursor key, a UTF-8 character) is no
    // answer and must not reach the full screen either.
    if (result == 0x1B || result >= 0x80) {
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, kEscDelayMs);
      tcflush(fd, TCIFLUSH);
    }
    tcsetattr(fd, TCSANOW, &saved);
  }
  if (result >= 0x20 && result < 0x7F) {
    char c = static_cast<char>(result);
    write_all(opt_.err_fd, std::string_view(&c, 1));
  }
  return result;
}

void TerminalMachine::bell() {
  if (full_) {
    beep();
  } else {
    open_terminal();
    if (isatty(tty_out_)) write_all(tty_out_, "\a");
  }
}

PrinterDevice& TerminalMachine::printer() {
  if (!printer_) {
    const char* env = std::getenv("TAL_PRINTER");
    printer_ = make_printer_device(opt_.printer ? *opt_.printer : std::string(env ? env : ""));
  }
  return *printer_;
}

}  // namespace

TerminalOptions terminal_options_from_environment() {
  std::setlocale(LC_CTYPE, "");
  TerminalOptions o;
  o.no_color = env_set("NO_COLOR");
  if (const char* s = std::getenv("TAL_SOUND")) o.sound = s;
  const char* lp = std::getenv("TAL_LARGE_PRINT");
  o.large_print = lp != nullptr && *lp != '\0' && std::strcmp(lp, "0") != 0;
  return o;
}

std::unique_ptr<Machine> make_terminal_machine() {
  return make_terminal_machine(terminal_options_from_environment());
}

std::unique_ptr<Machine> make_terminal_machine(const TerminalOptions& options) {
  return std::make_unique<TerminalMachine>(options);
}

}  // namespace tal::pc
