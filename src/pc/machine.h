// The machine layer: everything the program takes from the PC and DOS, in the
// PC's own terms. Two implementations: the terminal machine (ncursesw, ALSA
// audio, real clock, printer and console) and the headless machine used by
// the tests. No other code touches the terminal, sound, clock, printer,
// console or files. This folder holds the interface, code page 437, the key
// map, the file service's contract and the headless machine; the real devices
// live in folders of their own (terminal/, printer/, speaker/, files/), each a
// library of its own and the only code that includes its device library's
// headers.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/files.h"

namespace tal {
class StatementParsers;  // statement/parsers.h
}

namespace tal::pc {

// One character/attribute cell of the 80 x 25 text screen.
struct Cell {
  uint8_t ch = 0;
  uint8_t attr = 0;
  bool operator==(const Cell&) const = default;
};

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;
inline constexpr int kCells = kRows * kCols;
using ScreenBuffer = std::array<Cell, kCells>;

// A size in cells: the terminal's, or a large view's.
struct Extent {
  int rows = kRows;
  int cols = kCols;
  bool operator==(const Extent&) const = default;
};

// Equipment list bits 4 and 5 both set: initial video mode 80x25 monochrome.
inline constexpr uint16_t kEquipmentMonochrome = 0x0030;
inline constexpr uint16_t kEquipmentColour = 0x0020;

// Cursor shape words (high byte start line, bit 5 hides; low byte end line).
inline constexpr uint16_t kShapeHidden = 0x2000;

// Key values: scan code high, character low.
inline constexpr uint16_t kKeyEnter = 0x1C0D;
inline constexpr uint16_t kKeyEscape = 0x011B;
inline constexpr uint16_t kKeyBackspace = 0x0E08;
inline constexpr uint16_t kKeyTab = 0x0F09;
inline constexpr uint16_t kKeySpace = 0x3920;
inline constexpr uint16_t kKeyUp = 0x4800;
inline constexpr uint16_t kKeyDown = 0x5000;
inline constexpr uint16_t kKeyLeft = 0x4B00;
inline constexpr uint16_t kKeyRight = 0x4D00;
inline constexpr uint16_t kKeyHome = 0x4700;
inline constexpr uint16_t kKeyEnd = 0x4F00;
inline constexpr uint16_t kKeyPageUp = 0x4900;
inline constexpr uint16_t kKeyPageDown = 0x5100;
inline constexpr uint16_t kKeyInsert = 0x5200;
inline constexpr uint16_t kKeyDelete = 0x5300;
inline constexpr uint16_t kKeyF1 = 0x3B00;
inline constexpr uint16_t kKeyF2 = 0x3C00;
inline constexpr uint16_t kKeyF3 = 0x3D00;
inline constexpr uint16_t kKeyF4 = 0x3E00;
inline constexpr uint16_t kKeyF5 = 0x3F00;
inline constexpr uint16_t kKeyF6 = 0x4000;
inline constexpr uint16_t kKeyF7 = 0x4100;
inline constexpr uint16_t kKeyF8 = 0x4200;
inline constexpr uint16_t kKeyF10 = 0x4400;

// Shift state bits (keyboard BIOS function 02h).
inline constexpr uint8_t kShiftRight = 0x01;
inline constexpr uint8_t kShiftLeft = 0x02;

// Printer status bits (printer BIOS function 02h).
inline constexpr uint8_t kPrinterTimeout = 0x01;
inline constexpr uint8_t kPrinterIoError = 0x08;
inline constexpr uint8_t kPrinterSelected = 0x10;
inline constexpr uint8_t kPrinterOutOfPaper = 0x20;
inline constexpr uint8_t kPrinterAcknowledge = 0x40;
inline constexpr uint8_t kPrinterNotBusy = 0x80;
inline constexpr uint8_t kPrinterReady = kPrinterSelected | kPrinterNotBusy;

// Speaker ports.
inline constexpr uint16_t kPortTimerMode = 0x43;
inline constexpr uint16_t kPortTimer2 = 0x42;
inline constexpr uint16_t kPortSpeaker = 0x61;

// The clock: 1,193,182 / 65,536 ticks a second.
inline constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
// One delay unit is a hundredth of two ticks.
inline constexpr double kDelayUnitSeconds = 2.0 / kTicksPerSecond / 100.0;

// Large print driver signature, answered to the presence probe.
inline constexpr uint16_t kLargePrintSignature = 0x4F52;

struct Date {
  int year = 1989;  // four digits
  int month = 9;    // 1 to 12
  int day = 25;     // 1 to 31
};

// Thrown by the machine's blocking calls (read_key, wait_key, sleep_units)
// once SIGHUP or SIGTERM has arrived; the program then saves as Q does.
struct Terminated {};

// Thrown by begin_full_screen when the terminal cannot be driven (no TERM,
// an unknown one); the run ends with the reason and writes nothing.
struct TerminalUnusable {
  std::string why;
};

class Machine {
 public:
  virtual ~Machine() = default;

  // --- Video -----------------------------------------------------------
  // The adapter's 2,000 cells. The machine shows whichever buffer is active
  // (this one, or the large print driver's after `large_print_buffer`).
  virtual ScreenBuffer& video() = 0;
  virtual uint16_t equipment_list() = 0;
  virtual void set_cursor(int row, int col) = 0;
  virtual void get_cursor(int& row, int& col) = 0;
  virtual void set_cursor_shape(uint16_t shape) = 0;
  virtual uint16_t cursor_shape() = 0;
  // The full screen: begins when the start-up screen is drawn, ends on every
  // exit path. Console output and the create question work outside it.
  virtual void begin_full_screen() = 0;
  virtual void end_full_screen() = 0;
  // Whether a terminal can be had for the full screen: the controlling
  // terminal, or standard input and output on one. Asked at start-up before
  // any file is touched; without one the run ends there.
  virtual bool terminal_present() { return true; }
  // The terminal's size in the full screen, as of the last key; 80 x 25
  // without one, or when it is too small to show the screen.
  virtual Extent terminal_extent() { return {}; }
  // A large view: `cells` (`extent.rows` rows of `extent.cols`, row by
  // row, the caller's, read at each update) are shown from the terminal's
  // top row, in its middle when it is wider, in place of the screen, the
  // cursor placed among them, until it is called with nullptr. A terminal
  // that shrank meanwhile shows what fits.
  virtual void show_large_view(const Cell* cells, Extent extent) {
    (void)cells;
    (void)extent;
  }

  // --- Keyboard BIOS ---------------------------------------------------
  // Blocks until a key arrives (the screen is brought up to date first).
  virtual uint16_t read_key() = 0;
  // Function 01h: is a key waiting? Does not consume it.
  virtual bool key_available() = 0;
  // Waits at most `ms` milliseconds for a key, without spinning; true when
  // one is waiting. Used where the system polls keys and something else.
  virtual bool wait_key(int ms) = 0;
  // Function 02h: shift state of the key most recently read.
  virtual uint8_t shift_state() = 0;

  // --- Clock -------------------------------------------------------------
  // BIOS tick count (18.2 a second, monotonic).
  virtual uint32_t ticks() = 0;
  // Sleeps the given number of delay units (blocks; no spinning): a pause
  // the program waits, never the length of a sound.
  virtual void sleep_units(uint32_t units) = 0;
  virtual Date today() = 0;

  // --- Speaker -----------------------------------------------------------
  // The speaker has a time of its own, which runs ahead of the program's:
  // each port write takes effect at the speaker's time, and `speaker_hold`
  // moves that time on, so a tone and the pauses of a signal play from a
  // queue while the program goes on. The first sound after a key has been
  // read takes over from one still playing, as on a speaker whose program
  // had not waited for it. The terminal machine sounds nothing
  // without the full screen (the commands that run without it are silent).
  virtual void port_out(uint16_t port, uint8_t value) = 0;
  virtual uint8_t port_in(uint16_t port) = 0;
  // The sound (a tone or silence) lasts `units` delay units longer.
  virtual void speaker_hold(uint32_t units) = 0;
  // Whether the user hears the tones at all (false when the sound is off);
  // a refusal then also flashes the screen.
  virtual bool sound_heard() { return true; }
  // A visible bell: the screen flashes once.
  virtual void flash() {}

  // --- Printer BIOS (printer 0) ------------------------------------------
  virtual uint8_t printer_status() = 0;
  // A print job begins, named by its title ("tal check 1042", "tal batch",
  // "tal listing"); the page printer titles its PDF and CUPS job with it.
  // Optional: a job that was not announced is titled from its bytes.
  virtual void printer_begin_job(std::string_view title) { (void)title; }
  virtual void printer_write(uint8_t byte) = 0;
  // A print job (a check, a batch, a listing) has ended, complete or
  // interrupted; a pipe printer closes its pipe here.
  // True when the job reached the printer as far as can be told; false when
  // the printer could not take it (a failed spooler command, a PDF not made);
  // the last of `printer_failures` then tells why.
  virtual bool printer_end_job() = 0;
  // True when the running job can no longer reach the printer, so that
  // waiting for it to become ready would not help (a command that failed or
  // stopped reading, a file that cannot be written, no CUPS server or no such
  // queue); the job then ends. A printer that is only not ready says false.
  virtual bool printer_failed() { return false; }
  // Jobs the printer could not take, to be told once the full screen ends.
  virtual std::vector<std::string> printer_failures() { return {}; }

  // --- DOS console -------------------------------------------------------
  // Start-up messages and the create question (standard error).
  virtual void console_error(std::string_view cp437_text) = 0;
  // The parameter display and other text output (standard output).
  virtual void console_out(std::string_view text) = 0;
  // The error number of the first write of `console_out` that failed (a
  // full disk, a closed pipe); 0 when every one went out.
  virtual int console_out_error() { return 0; }
  // Code page 437 text for other programs (an export) on standard output:
  // UTF-8 whatever the locale, CR, LF and TAB as they are and every other
  // byte as its glyph. Returns 0, or the error number of a write that
  // failed (a full disk, a closed pipe).
  virtual int console_export(std::string_view cp437_text) = 0;
  // Key input with echo (DOS function 01h); -1 at end of input.
  virtual int console_read_key_echo() = 0;

  // --- Large print driver -----------------------------------------------
  // Presence probe: returns the signature when the driver is resident.
  virtual uint16_t large_print_probe() = 0;
  // Screen buffer call: hands out the driver's 2,000 cells and makes them
  // the ones shown; nullptr when the driver gives none.
  virtual ScreenBuffer* large_print_buffer() = 0;
  // End call, made once at shutdown.
  virtual void large_print_end() = 0;

  // --- Files -------------------------------------------------------------
  // The file service (pc/files.h), each machine's own: POSIX on the terminal
  // machine, in memory on the headless one.
  virtual Files& files() = 0;

  // --- Libraries -----------------------------------------------------------
  // The statement readers' CSV and XML parsers (statement/parsers.h), from
  // libraries opened at first use; the headless machine can refuse them.
  virtual StatementParsers& statement_parsers() = 0;
};

}  // namespace tal::pc
