// The headless machine: keys from a script, the 2,000 cells and the cursor
// open to inspection, the speaker's tones and the printer's bytes recorded,
// and a clock that advances without real waiting, and files held in memory.
// The speaker keeps a time of its own as the terminal machine's does: a
// tone's length and the pauses of a signal move the speaker's time on, not
// the program's, so a test can tell what the program waited for.
// Faults can be injected: in the printer, the export's output, and the files.
// One file a device in pc/headless/, as the real machine's folders are; the
// files in memory have a header of their own.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/headless/files.h"
#include "pc/headless_parsers.h"
#include "pc/machine.h"

namespace tal::pc {

// Thrown when the program waits for a key and the script has none left.
struct ScriptEnded {};

struct ScriptedKey {
  uint16_t value = 0;
  uint8_t shift = 0;
};

// A tone the speaker sounded: from gate on to gate off.
struct Tone {
  uint16_t divisor = 0;
  int frequency = 0;      // 1,193,182 / divisor, rounded
  uint32_t units = 0;     // duration in delay units
  uint64_t start_us = 0;  // the speaker's time when it began (virtual)
  bool operator==(const Tone& o) const { return divisor == o.divisor && units == o.units; }
};

class HeadlessMachine : public Machine {
 public:
  HeadlessMachine();

  // --- Script -------------------------------------------------------------
  // Queues a key value with an explicit shift state.
  void key(uint16_t value, uint8_t shift = 0);
  // Queues the keys for each character of `text` (US keyboard; Shift held
  // for upper-case letters and shifted symbols).
  void type(std::string_view text);
  std::deque<ScriptedKey> keys;
  // Called each time the program blocks waiting for a key, before the key
  // is taken (lets a test look at the screen at that moment).
  std::function<void(HeadlessMachine&)> on_key_wait;
  // Bytes answered to the console key input (the create question).
  std::string console_input;

  // --- Observations -------------------------------------------------------
  ScreenBuffer adapter{};
  ScreenBuffer driver_buffer{};
  bool driver_buffer_active = false;
  int cursor_row = 0, cursor_col = 0;
  uint16_t shape = 0x0607;
  uint16_t equipment = kEquipmentColour;
  // The equipment list and the cursor shape asked for: what the real
  // terminal reads its database for.
  int adapter_queries = 0;
  bool full_screen = false;
  bool terminal = true;    // a terminal can be had
  Extent terminal_size{};  // the terminal's, as terminal_extent() tells it
  // The large view shown in place of the screen, nullptr for none.
  const Cell* large_view = nullptr;
  Extent large_view_extent{};
  int full_screen_begins = 0, full_screen_ends = 0;
  std::vector<Tone> tones;
  // Every pause asked for, in order: the speaker's (tones' lengths and the
  // pauses between sounds) and the program's own.
  std::vector<uint32_t> sleeps;
  std::vector<uint32_t> waits;  // the program's own pauses (sleep_units)
  uint64_t now_us = 0;          // virtual time of the program
  // The speaker's virtual time: where the next port write takes effect. It
  // is never behind the program's; a sound that starts after a key has
  // been read starts at the program's time (it takes over).
  uint64_t speaker_us = 0;
  std::string stderr_text, stdout_text;
  uint8_t port61 = 0;
  bool sound_on = true;  // answered to sound_heard
  int flashes = 0;       // visible bells

  // Printer: the status answered, the bytes printed and each ended job.
  uint8_t printer_status_value = kPrinterReady;
  // When set, asked for the status at each read (overrides the value).
  std::function<uint8_t(HeadlessMachine&)> printer_status_fn;
  std::string printed;
  std::vector<std::string> jobs;
  bool jobs_fail = false;  // the printer cannot take the jobs that end
  // The running job fails once it holds this many bytes (-1: never): the
  // printer then reports itself not ready and the job failed.
  long job_fails_after = -1;
  // Told for each job the printer could not take.
  std::string failure_text = "print job failed: the printer could not take it";
  std::vector<std::string> failures;
  std::vector<std::string> job_titles;
  size_t job_start = 0;

  Date date{};
  bool large_print_resident = false;
  int large_print_end_calls = 0;
  // The files; machines given the same one share them.
  std::shared_ptr<MemoryFiles> disk = std::make_shared<MemoryFiles>();
  int export_error = 0;  // the error number an export's write fails with
  int out_error = 0;     // the error number each write of console_out fails with
  int out_failed = 0;    // the first such failure
  HeadlessParsers parsers;

  // The characters of one row as a string (cells' character bytes), of the
  // large view while one is shown; at most to the row's end, empty below
  // the last row.
  std::string row_text(int row, int col = 0, int len = kCols) const;
  const ScreenBuffer& shown() const { return driver_buffer_active ? driver_buffer : adapter; }

  // --- Machine ------------------------------------------------------------
  ScreenBuffer& video() override { return adapter; }
  uint16_t equipment_list() override {
    ++adapter_queries;
    return equipment;
  }
  void set_cursor(int row, int col) override;
  void get_cursor(int& row, int& col) override;
  void set_cursor_shape(uint16_t s) override { shape = s; }
  uint16_t cursor_shape() override {
    ++adapter_queries;
    return shape;
  }
  void begin_full_screen() override;
  void end_full_screen() override;
  bool terminal_present() override { return terminal; }
  Extent terminal_extent() override { return terminal_size; }
  void show_large_view(const Cell* cells, Extent extent) override {
    large_view = cells;
    large_view_extent = extent;
  }
  uint16_t read_key() override;
  bool key_available() override { return !keys.empty(); }
  bool wait_key(int ms) override;
  uint8_t shift_state() override { return last_shift_; }
  uint32_t ticks() override;
  void sleep_units(uint32_t units) override;
  Date today() override { return date; }
  void port_out(uint16_t port, uint8_t value) override;
  uint8_t port_in(uint16_t port) override;
  void speaker_hold(uint32_t units) override;
  bool sound_heard() override { return sound_on; }
  void flash() override { ++flashes; }
  uint8_t printer_status() override;
  void printer_write(uint8_t byte) override;
  bool printer_end_job() override;
  bool printer_failed() override;
  std::vector<std::string> printer_failures() override { return failures; }
  void printer_begin_job(std::string_view title) override { job_titles.emplace_back(title); }
  void console_error(std::string_view text) override { stderr_text.append(text); }
  // Kept, unless the writes are made to fail with `out_error`.
  void console_out(std::string_view text) override {
    if (out_error == 0) stdout_text.append(text);
    if (out_failed == 0) out_failed = out_error;
  }
  int console_out_error() override { return out_failed; }
  // Kept as the code page 437 bytes given, unless the write is made to fail.
  int console_export(std::string_view text) override {
    if (export_error == 0) stdout_text.append(text);
    return export_error;
  }
  int console_read_key_echo() override;
  uint16_t large_print_probe() override;
  ScreenBuffer* large_print_buffer() override;
  void large_print_end() override { ++large_print_end_calls; }
  Files& files() override { return *disk; }
  StatementParsers& statement_parsers() override { return parsers; }

 private:
  static constexpr double kUnitUs = kDelayUnitSeconds * 1e6;
  void speaker_update();
  void speaker_catch_up();
  uint8_t last_shift_ = 0;
  bool take_over_ = false;  // a key has been read since the last sound
  uint16_t divisor_ = 0;
  bool divisor_low_next_ = true;
  bool sounding_ = false;
  uint64_t tone_start_us_ = 0;
  uint64_t idle_waits_ = 0;
};

}  // namespace tal::pc
