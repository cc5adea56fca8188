// The terminal machine on a pseudo-terminal: what it sends to the terminal,
// the keys it makes of what the terminal sends, and the terminal modes it
// leaves behind on every way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "pc/machine.h"
#include "pc/terminal/terminal.h"

using namespace tal::pc;
using namespace std::chrono_literals;

namespace {

// xterm's switch to the alternate screen; in_child also waits for it as the sign that the child's
// full screen is up.
constexpr std::string_view kEnterFullScreen = "\x1b[?1049h";
constexpr std::string_view kLeaveFullScreen = "\x1b[?1049l";

// Compared field by field, since a memcmp of the whole struct would take in any padding; the speed
// fields are not compared.
bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Gives each test a pseudo-terminal of its own. The machine works on the slave end as a program in
// a terminal does, and the test plays the terminal at the master end: send() types, and a thread
// gathers what the machine writes into out_. Console text goes to the err_ pipe instead, so the
// two can be checked apart.
class TerminalPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    // A winsize has the rows first.
    winsize ws{25, 80, 0, 0};
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    // Taken before a machine exists, so it is the measure for the modes that must be given back.
    ASSERT_EQ(tcgetattr(slave_, &original_), 0);
    ASSERT_EQ(pipe2(err_, O_CLOEXEC), 0);
    // The write end stays open in this process, so a blocking read of an emptied pipe would never
    // return; console_errors() relies on the error it gets instead.
    fcntl(err_[0], F_SETFL, O_NONBLOCK);
    // Started once the master end is open. Without a reader the terminal's buffer could fill and
    // block the machine in a write.
    reader_ = std::thread([this] { read_terminal(); });
  }

  void TearDown() override {
    // The machine goes first, while its terminal is still open and being read, as it may yet write
    // or set modes. The reader is joined before master_ is closed, so it never polls a closed
    // descriptor.
    machine_.reset();
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
    close(err_[0]);
    close(err_[1]);
  }

  void read_terminal() {
    char buf[4096];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      // The 20 ms limit lets the loop look at stop_ again when nothing arrives; a plain read would
      // keep TearDown waiting.
      if (poll(&p, 1, 20) <= 0) continue;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) continue;
      std::lock_guard<std::mutex> g(lock_);
      out_.append(buf, static_cast<size_t>(n));
    }
  }

  // The terminal type is fixed and not taken from the environment, because the tests expect the
  // exact sequences of that type.
  TerminalOptions options() const {
    TerminalOptions o;
    o.tty_in = o.tty_out = slave_;
    o.in_fd = slave_;
    o.err_fd = err_[1];
    o.term = "xterm-256color";
    o.utf8 = true;
    o.sound = "off";
    return o;
  }
  Machine& start(const TerminalOptions& o) {
    // The new machine is made before the assignment destroys the old one. A reference from an
    // earlier start() dangles after this.
    machine_ = make_terminal_machine(o);
    return *machine_;
  }
  Machine& start() { return start(options()); }

  void send(std::string_view bytes) {
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string output() {
    std::lock_guard<std::mutex> g(lock_);
    return out_;
  }
  // out_ only grows, so a position taken here stays good for shown() and substr() later.
  size_t mark() { return output().size(); }
  // Waits (at most a few seconds) until the terminal has been sent `text`
  // after position `from`.
  bool shown(std::string_view text, size_t from = 0) {
    for (int i = 0; i < 500; ++i) {
      std::string o = output();
      // The search starts again at `from` each time, so text that arrived split over two reads is
      // still found.
      if (o.size() > from && o.find(text, from) != std::string::npos) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  std::string console_errors() {
    std::string s;
    char buf[256];
    ssize_t n;
    while ((n = read(err_[0], buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    return s;
  }
  termios modes() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  // Runs `body` in a child process on the same terminal and returns its
  // wait status; `after_full_screen` runs here once the child's full screen
  // is up.
  template <typename Body, typename Then>
  int in_child(Body body, Then after_full_screen) {
    // Taken before the fork, or a full screen from an earlier child could pass for this one.
    size_t from = mark();
    pid_t pid = fork();
    // Only the forking thread lives on in the child; the parent's reader goes on gathering what
    // the child sends.
    if (pid == 0) {
      // The children that crash on purpose leave no core files.
      rlimit none{0, 0};
      setrlimit(RLIMIT_CORE, &none);
      body();
      // A body that returns ends with 1, which the tests can tell from the status they expect, and
      // _exit keeps the child from running on into the parent's tests.
      _exit(1);
    }
    EXPECT_TRUE(shown(kEnterFullScreen, from));
    after_full_screen(pid);
    int status = 0;
    // Polls for about five seconds (500 times 10 ms) so that a stuck child fails the test and does
    // not hang it; the child is then killed and reaped.
    for (int i = 0; i < 500; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) return status;
      std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ADD_FAILURE() << "the child did not end";
    return status;
  }

  int master_ = -1, slave_ = -1;
  int err_[2] = {-1, -1};
  termios original_{};
  std::unique_ptr<Machine> machine_;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  // Written by the reader thread and copied out by the test, both under lock_.
  std::string out_;
};

}  // namespace

TEST_F(TerminalPty, FullScreenShowsTheCellsAndEndsWithTheModesAsBefore) {
  Machine& m = start();
  m.video()[0] = {0xC9, 0x17};
  m.video()[1] = {0xCD, 0x17};
  m.video()[2] = {0xBB, 0x17};
  m.video()[3] = {0x07, 0x1F};
  m.video()[4] = {0x00, 0x1F};
  // The cells are set beforehand and no wait_key follows, so the start of the full screen must
  // itself draw them.
  m.begin_full_screen();
  EXPECT_FALSE(same_modes(modes(), original_));
  EXPECT_TRUE(shown(kEnterFullScreen));
  EXPECT_TRUE(shown("╔═╗"));
  EXPECT_TRUE(shown("\x1b[37m"));            // light grey
  EXPECT_TRUE(shown("\x1b[44m"));            // on blue
  EXPECT_TRUE(shown("\x1b[97m\x1b[44m• "));  // bright white bullet; 00h as a blank
  m.end_full_screen();
  EXPECT_TRUE(shown(kLeaveFullScreen));
  EXPECT_TRUE(same_modes(modes(), original_));
  // A second full screen works as the first.
  size_t from = mark();
  // The cells are as they were, so this also checks that a new full screen draws them again and
  // does not count them as already sent.
  m.begin_full_screen();
  EXPECT_TRUE(shown("╔═╗", from));
  m.end_full_screen();
  EXPECT_TRUE(same_modes(modes(), original_));
}

TEST_F(TerminalPty, OnlyChangedCellsAreSent) {
  Machine& m = start();
  for (int i = 0; i < kCells; ++i) m.video()[i] = {'.', 0x17};
  m.begin_full_screen();
  EXPECT_TRUE(shown("........"));
  // Lets the rest of the first picture arrive, so that it is not counted after the mark.
  std::this_thread::sleep_for(50ms);
  size_t from = mark();
  m.video()[10 * kCols + 40] = {'X', 0x17};
  // Called for its effect on the screen: it brings the changed cell to the terminal and, with no
  // key typed, returns false at once.
  EXPECT_FALSE(m.wait_key(0));
  EXPECT_TRUE(shown("X", from));
  std::this_thread::sleep_for(50ms);
  std::string sent = output().substr(from);
  // 64 bytes leave room for a cursor move, the colours and one character, but not for a row of 80;
  // two dots in a row would mean that neighbouring cells went out too.
  EXPECT_LT(sent.size(), 64u) << sent;
  EXPECT_EQ(sent.find(".."), std::string::npos) << sent;
  // Nothing changed: nothing sent.
  from = mark();
  EXPECT_FALSE(m.wait_key(0));
  std::this_thread::sleep_for(50ms);
  // Not one byte more, not even a cursor move.
  EXPECT_EQ(mark(), from);
}

TEST_F(TerminalPty, EightColourTerminalShowsBrightAsBold) {
  TerminalOptions o = options();
  o.term = "xterm";
  Machine& m = start(o);
  EXPECT_EQ(m.equipment_list(), kEquipmentColour);
  m.video()[0] = {'W', 0x0F};
  m.begin_full_screen();
  // Foreground 15 has no number of its own among eight colours: it is sent as 7 (37) with bold
  // (1), on black (40).
  EXPECT_TRUE(shown("\x1b[0;1m\x1b[37m\x1b[40mW"));
  m.end_full_screen();
}

TEST_F(TerminalPty, WithoutUtf8FramesUseTheLineDrawingSet) {
  TerminalOptions o = options();
  o.utf8 = false;
  Machine& m = start(o);
  m.video()[0] = {0xC9, 0x07};
  m.video()[1] = {0xCD, 0x07};
  m.video()[2] = {0xAE, 0x07};
  m.begin_full_screen();
  // ESC ( 0 selects the line drawing set, where C9h is l and CDh is q; ESC ( B goes back to ASCII
  // before the <, which would otherwise be drawn as another symbol.
  EXPECT_TRUE(shown("\x1b(0"));
  EXPECT_TRUE(shown("lq\x1b(B"));
  EXPECT_TRUE(shown("<"));
  m.end_full_screen();
}

TEST_F(TerminalPty, ColoursAndNoColorChooseTheAdapter) {
  struct Case {
    const char* term;
    bool no_color;
    uint16_t equipment;
    uint16_t startup_shape;
  } cases[] = {
      {"xterm-256color", false, kEquipmentColour, 0x0607},
      {"xterm-256color", true, kEquipmentMonochrome, 0x0B0C},
      {"vt100", false, kEquipmentMonochrome, 0x0B0C},
  };
  for (const Case& c : cases) {
    TerminalOptions o = options();
    o.term = c.term;
    o.no_color = c.no_color;
    Machine& m = start(o);
    // No full screen has begun here: the adapter and its start-up cursor shape are settled when
    // the machine is made.
    EXPECT_EQ(m.equipment_list(), c.equipment) << c.term;
    EXPECT_EQ(m.cursor_shape(), c.startup_shape) << c.term;
  }
}

TEST_F(TerminalPty, CursorShapesShowAsTheTerminalsCursors) {
  Machine& m = start();
  m.begin_full_screen();
  m.set_cursor(9, 12);
  struct Case {
    uint16_t shape;
    // The order of the cases counts, as a change is measured from the shape before it: the block
    // follows a hidden cursor and needs ?25h, the underline follows a visible one and does not
    // list it.
    std::vector<std::string_view> sent;
  } cases[] = {
      {0x2000, {"\x1b[?25l"}},              // hidden
      {0x0007, {"\x1b[?25h", "\x1b[2 q"}},  // full block
      {0x0206, {"\x1b[4 q"}},               // editing shape: underline
      {0x2000, {"\x1b[?25l"}},
      {0x0607, {"\x1b[?25h", "\x1b[0 q"}},  // the start-up shape: the terminal's own
  };
  for (const Case& c : cases) {
    size_t from = mark();
    m.set_cursor_shape(c.shape);
    m.wait_key(0);
    for (std::string_view sent : c.sent) EXPECT_TRUE(shown(sent, from)) << std::hex << c.shape;
  }
  // set_cursor counts from 0 and the terminal from 1, so row 9, column 12 is sent as 10;13.
  EXPECT_TRUE(shown("\x1b[10;13H"));
  // The loop ended on the terminal's own cursor; a block is set again so that the end has
  // something to give back.
  m.set_cursor_shape(0x0007);
  m.wait_key(0);
  size_t from = mark();
  m.end_full_screen();
  EXPECT_TRUE(shown("\x1b[0 q", from));  // given back at the end
}

TEST_F(TerminalPty, TerminalBytesBecomeBiosKeys) {
  struct Case {
    // Where b, 1 or 0 follows ESC the literal is split, or the character would be read as a
    // further hex digit.
    std::string_view bytes;
    // The scan code in the high byte, the character in the low one: p is 19h and 70h. Keys without
    // a character, such as the up arrow's 4800h, have 00h there.
    uint16_t value;
    uint8_t shift;
  } cases[] = {
      {"p", 0x1970, 0},
      {"P", 0x1950, kShiftLeft},
      {"$", 0x0524, kShiftLeft},
      {" ", 0x3920, 0},
      {"\r", 0x1C0D, 0},
      {"\x7f", 0x0E08, 0},
      {"\t", 0x0F09, 0},
      {"\x1b", 0x011B, 0},    // ESCAPE alone, after the escape delay
      {"\x1bOA", 0x4800, 0},  // application cursor mode
      {"\x1b[A", 0x4800, 0},  // normal cursor mode
      {"\x1b[B", 0x5000, 0},
      {"\x1bOD", 0x4B00, 0},
      {"\x1b[C", 0x4D00, 0},
      {"\x1bOH", 0x4700, 0},
      {"\x1b[F", 0x4F00, 0},
      {"\x1b[1~", 0x4700, 0},
      {"\x1b[4~", 0x4F00, 0},
      {"\x1b[5~", 0x4900, 0},
      {"\x1b[6~", 0x5100, 0},
      {"\x1b[2~", 0x5200, 0},
      {"\x1b[3~", 0x5300, 0},
      {"\x1bOs", 0x5133, 0},     // keypad 3 in application mode
      {"\x1bOk", 0x4E2B, 0},     // keypad +
      {"\x1bOm", 0x4A2D, 0},     // keypad -
      {"\x1bOp", 0x5230, 0},     // keypad 0
      {"\x1bOn", 0x532E, 0},     // keypad .
      {"\x1bOM", 0x1C0D, 0},     // keypad ENTER
      {"\x1bOP", 0x3B00, 0},     // F1
      {"\x1b[1;5D", 0x7300, 0},  // Ctrl+left arrow
      {"\x1b[Z", 0x0F00, kShiftLeft},
      {"\x1bq", 0x1000, 0},  // Alt+Q
      {"\x1b"
       "b",
       0x3000, 0},
      {"\x1b"
       "1",
       0x7800, 0},
      {"\x1b"
       "0",
       0x8100, 0},
      {"\x05", 0x1205, 0},    // Ctrl+E
      {"\x03", 0x2E03, 0},    // Ctrl+C is a key, not a signal
      {"\x1a", 0x2C1A, 0},    // so is Ctrl+Z
      {"\x1bOx", 0x4838, 0},  // keypad 8
      {"é", 0x0082, 0},
  };
  // Terminal types whose entries name different keys; the sequences that
  // an entry lacks are known all the same.
  for (const char* term : {"xterm-256color", "tmux-256color", "linux"}) {
    TerminalOptions o = options();
    o.term = term;
    Machine& m = start(o);
    m.begin_full_screen();
    EXPECT_FALSE(m.key_available());
    for (const Case& c : cases) {
      // One key at a time, read before the next is sent: bytes close behind a lone ESC could be
      // taken as one key with it.
      send(c.bytes);
      ASSERT_TRUE(m.wait_key(2000)) << term << c.bytes.substr(1);
      // wait_key leaves the key in place; read_key takes it, and shift_state is then asked about
      // that key.
      EXPECT_TRUE(m.key_available());
      EXPECT_EQ(m.read_key(), c.value) << term << c.bytes.substr(1);
      EXPECT_EQ(m.shift_state(), c.shift) << term << c.bytes.substr(1);
    }
    m.end_full_screen();
  }
  Machine& m = start();
  m.begin_full_screen();
  // ESC and a character it does not make an Alt key with: both keys.
  send("\x1b,");
  EXPECT_EQ(m.read_key(), 0x011B);
  EXPECT_EQ(m.read_key(), 0x332C);
  // Keys typed ahead come in order.
  send("ab\x1b[A");
  EXPECT_EQ(m.read_key(), 0x1E61);
  EXPECT_EQ(m.read_key(), 0x3062);
  EXPECT_EQ(m.read_key(), 0x4800);
  m.end_full_screen();
}

TEST_F(TerminalPty, SmallTerminalSaysSoUntilResized) {
  winsize small{20, 70, 0, 0};
  ioctl(slave_, TIOCSWINSZ, &small);
  Machine& m = start();
  m.video()[5 * kCols] = {0xDB, 0x07};
  m.begin_full_screen();
  EXPECT_TRUE(shown("tal needs a terminal of at least 80 x 24; this one is 70 x 20"));
  EXPECT_EQ(output().find("█"), std::string::npos);
  send("q");  // typed blind: not taken
  EXPECT_FALSE(m.wait_key(100));
  winsize full{30, 100, 0, 0};
  ioctl(slave_, TIOCSWINSZ, &full);
  // The pseudo-terminal is not this process's controlling terminal, so the kernel sends no
  // SIGWINCH for the new size.
  raise(SIGWINCH);
  EXPECT_FALSE(m.wait_key(0));
  EXPECT_TRUE(shown("█"));
  send("r");
  // Had the q been kept, it would come out here before the r.
  EXPECT_EQ(m.read_key(), 0x1372);
  m.end_full_screen();
}

// An 80 x 24 terminal shows rows 0 to 23 from its top row, row 24 left
// out; 80 x 25 and larger show all 25 rows, centred; smaller ones say so.
TEST_F(TerminalPty, TerminalSizes) {
  struct Case {
    unsigned short cols, rows;
    bool row_23, row_24;  // shown
    const char* told;     // the too-small line, or nothing
  };
  const Case cases[] = {
      {80, 24, true, false, nullptr},
      {80, 25, true, true, nullptr},
      {100, 30, true, true, nullptr},
      {80, 23, false, false, "tal needs a terminal of at least 80 x 24; this one is 80 x 23"},
      {79, 24, false, false, "tal needs a terminal of at least 80 x 24; this one is 79 x 24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    // Rows first again, while Case has the columns first.
    winsize ws{c.rows, c.cols, 0, 0};
    ioctl(slave_, TIOCSWINSZ, &ws);
    const size_t from = mark();
    Machine& m = start();
    m.video()[23 * kCols] = {0xDB, 0x07};  // a full block on row 23
    m.video()[24 * kCols] = {0xB2, 0x07};  // a dark shade on row 24
    m.begin_full_screen();
    m.wait_key(50);
    // The line or the screen is there before the look at what is not.
    EXPECT_TRUE(shown(c.told ? c.told : "█", from));
    if (c.row_24) {
      EXPECT_TRUE(shown("▓", from));
    }
    // Gives a wrongly drawn row 24 time to arrive, so that its absence below means something.
    m.wait_key(50);
    const std::string out = output().substr(from);
    EXPECT_EQ(out.find("█") != std::string::npos, c.row_23);
    EXPECT_EQ(out.find("▓") != std::string::npos, c.row_24);
    m.end_full_screen();
  }
}

TEST_F(TerminalPty, LargePrintBufferIsTheOneShown) {
  TerminalOptions o = options();
  EXPECT_EQ(start(o).large_print_probe(), 0);
  EXPECT_EQ(machine_->large_print_buffer(), nullptr);
  o.large_print = true;
  Machine& m = start(o);
  EXPECT_EQ(m.large_print_probe(), kLargePrintSignature);
  ScreenBuffer* b = m.large_print_buffer();
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b, &m.video());
  (*b)[0] = {0xB0, 0x07};
  // The two buffers hold different glyphs in the same cell, so the output tells which one is
  // drawn.
  m.video()[0] = {0xDB, 0x07};
  m.begin_full_screen();
  EXPECT_TRUE(shown("░"));
  EXPECT_EQ(output().find("█"), std::string::npos);
  // From here the picture comes from video() again, with the next wait_key.
  m.large_print_end();
  m.wait_key(0);
  EXPECT_TRUE(shown("█"));
  m.end_full_screen();
}

TEST_F(TerminalPty, ConsoleQuestionTakesOneKeyAndEchoesIt) {
  Machine& m = start();
  send("y");
  EXPECT_EQ(m.console_read_key_echo(), 'y');
  EXPECT_TRUE(same_modes(modes(), original_));
  EXPECT_EQ(console_errors(), "y");
  // The rest of a cursor key's sequence is no answer.
  send("\x1b[A");
  EXPECT_EQ(m.console_read_key_echo(), 0x1B);
  send("n");
  // Had [A been left in the input, this would return the [ and not the n.
  EXPECT_EQ(m.console_read_key_echo(), 'n');
  EXPECT_TRUE(same_modes(modes(), original_));
}

TEST_F(TerminalPty, ConsoleQuestionWithoutTerminalReadsStandardInput) {
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(write(in[1], "N", 1), 1);
  // With the write end closed, the read after the N meets the end of the input, which comes back
  // as -1 and echoes nothing.
  close(in[1]);
  TerminalOptions o = options();
  o.in_fd = in[0];
  Machine& m = start(o);
  EXPECT_EQ(m.console_read_key_echo(), 'N');
  EXPECT_EQ(m.console_read_key_echo(), -1);
  close(in[0]);
  EXPECT_EQ(console_errors(), "N");
}

TEST_F(TerminalPty, ConsoleTextIsUtf8AndWaitsForTheFullScreenToEnd) {
  Machine& m = start();
  m.console_error("\xAEQ\xAF\r\n");
  EXPECT_EQ(console_errors(), "«Q»\r\n");
  m.begin_full_screen();
  m.console_error("SAVE FAILED\n");
  // Text written now would land in the middle of the picture, so it is held until end_full_screen,
  // which writes it before it returns.
  EXPECT_EQ(console_errors(), "");
  m.end_full_screen();
  EXPECT_EQ(console_errors(), "SAVE FAILED\n");
}

TEST_F(TerminalPty, PrinterIsChosenAtFirstUse) {
  char path[] = "/tmp/tal-pty-printer-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  TerminalOptions o = options();
  o.printer = path;
  Machine& m = start(o);
  EXPECT_EQ(m.printer_status(), kPrinterReady);
  m.printer_write('A');
  m.printer_end_job();
  EXPECT_TRUE(m.printer_failures().empty());
  FILE* f = std::fopen(path, "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), 'A');
  std::fclose(f);
  unlink(path);
}

TEST_F(TerminalPty, EndSignalsInterruptEveryBlockingCall) {
  struct Case {
    int signal;
    const char* call;
  } cases[] = {
      {SIGTERM, "read_key"}, {SIGTERM, "wait_key"}, {SIGTERM, "sleep_units"},
      {SIGHUP, "read_key"},  {SIGINT, "read_key"},
  };
  for (const Case& c : cases) {
    int status = in_child(
        [&] {
          auto m = make_terminal_machine(options());
          m->begin_full_screen();
          try {
            std::string_view call = c.call;
            if (call == "read_key") m->read_key();
            // A minute is far beyond the five seconds in_child allows, so a call that ignores the
            // signal fails the test.
            if (call == "wait_key") m->wait_key(60000);
            if (call == "sleep_units") m->sleep_units(60000);  // about a minute
          } catch (const Terminated&) {
            m->sleep_units(100);  // the save that follows does not wait
            m->end_full_screen();
            // 42 can be reached through this handler alone. _exit skips the machine's destructor,
            // so the modes checked afterwards are the work of end_full_screen.
            _exit(42);
          }
        },
        [&](pid_t pid) {
          std::this_thread::sleep_for(100ms);  // well inside the call
          kill(pid, c.signal);
        });
    ASSERT_TRUE(WIFEXITED(status)) << c.call;
    EXPECT_EQ(WEXITSTATUS(status), 42) << c.call;
    EXPECT_TRUE(same_modes(modes(), original_)) << c.call;
  }
}

TEST_F(TerminalPty, CrashGivesTheTerminalBack) {
  for (int sig : {SIGSEGV, SIGABRT}) {
    size_t from = mark();
    int status = in_child(
        [&] {
          auto m = make_terminal_machine(options());
          m->begin_full_screen();
          m->wait_key(0);
          // Neither end_full_screen nor the destructor runs after this, so what gives the terminal
          // back must happen on the signal itself.
          raise(sig);
        },
        [](pid_t) {});
    ASSERT_TRUE(WIFSIGNALED(status));
    // The child must still die of the same signal, so that its parent sees a crash and not an
    // ordinary exit.
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_TRUE(same_modes(modes(), original_));
    EXPECT_TRUE(shown(kLeaveFullScreen, from));
  }
}
