// The headless machine: keys from a script, the 2,000 cells and the cursor
// open to inspection, the speaker's tones and the printer's bytes recorded,
// and a clock that advances without real waiting, and files held in memory.
// The speaker keeps a time of its own as the terminal machine's does: a
// tone's length and the pauses of a signal move the speaker's time on, not
// the program's, so a test can tell what the program waited for.
// Faults can be injected: in the printer, the export's output, and the files.
#pragma once

#include <cerrno>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pc/headless_parsers.h"
#include "pc/machine.h"

namespace tal::pc {

// Thrown when the program waits for a key and the script has none left.
struct ScriptEnded {};

// Thrown by the in-memory files at the call they were told to stop at: the
// program is killed there, and the disk stays as that call found it.
struct FilesStopped {};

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

// The calls of the file service, to name the one a fault makes fail.
enum class FileCall {
  open,
  create_temp,
  read,
  write,
  sync,
  close,
  rename,
  link,
  remove,
  make_folder,
  sync_folder,
  real_path,
  lock,
  set_mode,
  folder_names,
};

// A call that fails: the `nth` call of that kind (counting only calls on a
// path that holds `path_part`, when given) and the `times - 1` after it.
struct FileFault {
  FileCall call = FileCall::write;
  int error = EIO;
  int nth = 1;
  std::string path_part;
  int times = 1;
  int seen = 0;  // matching calls so far
};

// Files held in memory, in folders from "/", as a POSIX file system keeps
// them: permissions (the user is the owner and not root), symbolic links,
// hard links, exclusive locks, and a disk that can be made to fill up.
// Several machines may share one (two programs on the same files).
class MemoryFiles final : public Files {
 public:
  MemoryFiles();

  // The working folder that relative paths start from.
  std::string cwd = "/work";
  // Bytes the disk holds in all; past it a write fails with ENOSPC.
  std::optional<size_t> capacity;
  std::vector<FileFault> faults;
  // The calls of the file service made so far; at call number `stop_at`
  // (counted the same way) FilesStopped is thrown before it acts.
  uint64_t calls = 0;
  std::optional<uint64_t> stop_at;
  // At call number `fail_at` the call fails with `fail_at_error` instead.
  std::optional<uint64_t> fail_at;
  int fail_at_error = EIO;
  // The time the next change to a file takes as its modification time;
  // each change moves it on by a millisecond.
  int64_t now_ns = kStartNs;
  static constexpr int64_t kStartNs = 1'797'931'805'000'000'000;  // 2026-12-22 09:30:05 UTC
  void fail(FileCall call, int error, int nth = 1, std::string path_part = "", int times = 1) {
    faults.push_back({call, error, nth, std::move(path_part), times, 0});
  }

  // --- For tests: files put in and read back, without faults -------------
  // A file with these bytes; missing folders above it are made.
  void put(const std::string& path, std::string_view bytes, uint32_t mode = 0644);
  void put_folder(const std::string& path, uint32_t mode = 0755);
  void put_link(const std::string& path, const std::string& target);
  // A named pipe or a device: no regular file.
  void put_special(const std::string& path);
  void change_mode(const std::string& path, uint32_t mode);
  // Another program's save: a new file with these bytes put under the name
  // (by a rename, as editors save). `put` changes a file in place.
  void put_new(const std::string& path, std::string_view bytes);
  // The bytes of the file the path leads to; nothing when there is none.
  std::optional<std::string> get(const std::string& path) const;
  bool exists(const std::string& path, bool follow = true) const;
  // The names in a folder (the working folder when empty).
  std::set<std::string> names(const std::string& folder = "") const;
  // Counts the writes into the file the path leads to.
  uint64_t writes_to(const std::string& path) const;
  // Handles still open.
  size_t open_count() const { return open_.size(); }
  // The program using the files ends without closing them (a kill): every
  // handle is closed and every lock given up.
  void close_all() {
    open_.clear();
    locks_.clear();
  }

  // --- Files ---------------------------------------------------------------
  int open(const std::string& path, FileAccess access, FileHandle& out) override;
  int create_temp(std::string& name_template, FileHandle& out) override;
  int read(FileHandle h, uint8_t* into, size_t limit, size_t& got) override;
  int write(FileHandle h, std::string_view bytes) override;
  int sync(FileHandle h) override;
  int close(FileHandle h) override;
  int info(FileHandle h, FileInfo& out) override;
  int info(const std::string& path, FileInfo& out, bool follow = true) override;
  int set_mode(FileHandle h, uint32_t mode) override;
  int set_owner(FileHandle h, uint32_t uid, uint32_t gid) override;
  int lock(FileHandle h) override;
  // One program: a lock another handle holds would be waited for for
  // ever, so it is refused as `lock` refuses it.
  int wait_for_lock(FileHandle h) override { return lock(h); }
  int rename(const std::string& from, const std::string& to) override;
  int link(const std::string& existing, const std::string& name) override;
  int remove(const std::string& path) override;
  int make_folder(const std::string& path, uint32_t mode) override;
  int sync_folder(const std::string& path) override;
  int real_path(const std::string& path, std::string& out) override;
  int folder_names(const std::string& path, std::vector<std::string>& out) override;

 private:
  struct Node {
    FileKind kind = FileKind::regular;
    uint32_t mode = 0644;
    uint32_t uid = 1000, gid = 1000;
    std::string data;                       // a file's bytes
    std::map<std::string, uint64_t> names;  // a folder's entries
    std::string target;                     // a link's
    uint64_t writes = 0;
    int64_t mtime_ns = 0;
  };
  struct Open {
    uint64_t inode = 0;
    std::string path;
    bool writable = false;
    size_t position = 0;
  };
  // The node a path leads to; `canonical` gets its absolute path.
  int lookup(const std::string& path, bool follow, uint64_t& inode,
             std::string* canonical = nullptr, int depth = 0) const;
  // The folder a new name goes into, and the name.
  int parent(const std::string& path, uint64_t& folder, std::string& name) const;
  int faulted(FileCall call, const std::string& path);
  int add(const std::string& path, Node node, uint64_t& inode);
  size_t used() const;
  void touch(Node& n);
  FileInfo info_of(uint64_t inode) const;

  std::map<uint64_t, Node> nodes_;
  std::map<FileHandle, Open> open_;
  std::map<uint64_t, FileHandle> locks_;  // inode: the handle holding its lock
  uint64_t next_inode_ = 2;
  FileHandle next_handle_ = 3;
  uint64_t temp_counter_ = 0;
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
