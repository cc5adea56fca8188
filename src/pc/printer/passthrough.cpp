// The printers behind the first parallel port: a file (tal.prn or any path)
// that every byte is appended to, a character device with the status lines
// of the Linux printer driver, a command that each job is piped to, or the
// page printer. A printer that cannot be reached reports itself not ready:
// the job then waits with its message and ESCAPE ends it; one that failed
// the job (a file that cannot be written, a command that stopped reading)
// says so too, and the job ends.
#include "pc/printer/passthrough.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "pc/files/posix.h"
#include "pc/machine.h"
#include "pc/printer/port.h"

extern char** environ;

namespace tal::pc {

namespace {

// Not selected, busy, I/O error.
constexpr uint8_t kNotReady = kPrinterIoError;
// How long the end of a job waits for a command to take the rest of the
// job and to finish; a command still running then goes on until it is
// done or the printer goes at the end of the program.
constexpr int kJobEndWaitMs = 5000;
// How long a command being ended has between SIGTERM and SIGKILL: short
// enough that the screen answers ESCAPE at once.
constexpr int kEndGraceMs = 50;
constexpr unsigned kLpMajor = 6;

int64_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

std::string reason(int err) {
  return std::strerror(err);
}

// The write loop, without raising SIGPIPE whatever the process does with
// it; 0 or the error number, `done` the bytes that went out.
int write_quietly(int fd, std::string_view bytes, size_t& done) {
  sigset_t pipe_only, old;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &old);
  int err = write_all(fd, bytes, &done);
  if (err == EPIPE) {
    timespec zero{};
    sigtimedwait(&pipe_only, nullptr, &zero);  // take the signal the write raised
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return err;
}

// Writes what the descriptor takes now; false on an error other than a
// full buffer (errno tells it).
bool drain(int fd, std::string& pending) {
  size_t done = 0;
  int err = write_quietly(fd, pending, done);
  pending.erase(0, done);
  if (err == 0 || err == EAGAIN || err == EWOULDBLOCK) return true;
  errno = err;
  return false;
}

// At the end of a job: the rest of it, as long as the descriptor takes it
// within the wait.
bool deliver(int fd, std::string& pending) {
  int64_t until = now_ms() + kJobEndWaitMs;
  while (!pending.empty()) {
    if (!drain(fd, pending)) return false;
    if (pending.empty()) break;
    int64_t left = until - now_ms();
    if (left <= 0) return false;
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, static_cast<int>(left)) < 0 && errno == EINTR) return false;
  }
  return true;
}

// Keeps the first failure of the running job; one line per failed job.
class JobDevice : public PrinterDevice {
 public:
  bool end_job() final {
    finish_job();
    bool delivered = failure_.empty();
    if (!delivered) failures_.push_back(std::move(failure_));
    failure_.clear();
    return delivered;
  }
  std::vector<std::string> failures() override { return failures_; }
  bool failed() override { return !failure_.empty(); }

 protected:
  virtual void finish_job() = 0;
  void fail(std::string why) {
    if (failure_.empty()) failure_ = std::move(why);
  }
  void refail(std::string why) { failure_ = std::move(why); }
  void fail_late(std::string why) { failures_.push_back(std::move(why)); }

 private:
  std::string failure_;
  std::vector<std::string> failures_;
};

// A plain file: each job appends its bytes.
class FilePrinter final : public JobDevice {
 public:
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}
  ~FilePrinter() override {
    if (fd_ >= 0) close(fd_);
  }
  // A file that cannot be opened is no printer that becomes ready.
  bool failed() override { return JobDevice::failed() || !open_error_.empty(); }

  uint8_t status() override { return !broken_ && open_file() ? kPrinterReady : kNotReady; }

  void write(uint8_t byte) override {
    if (broken_ || !open_file()) return;
    size_t done = 0;
    int err = write_quietly(fd_, std::string_view(reinterpret_cast<const char*>(&byte), 1), done);
    if (err == 0) return;
    broken_ = true;
    fail("print job incomplete: writing " + path_ + " failed (" + reason(err) + ")");
  }

 private:
  bool open_file() {
    if (fd_ >= 0) return true;
    fd_ = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0)
      open_error_ = "print job not printed: cannot open " + path_ + " (" + reason(errno) + ")";
    return fd_ >= 0;
  }
  void finish_job() override {
    // A job that could open the file at last was printed.
    if (fd_ >= 0) {
      close(fd_);
    } else if (!open_error_.empty()) {
      fail(open_error_);
    }
    fd_ = -1;
    open_error_.clear();
    broken_ = false;
  }

  std::string path_;
  int fd_ = -1;
  bool broken_ = false;
  std::string open_error_;
};

// A character device such as /dev/lp0 or /dev/usb/lp0, or a named pipe,
// written without blocking so that ESCAPE still works while the printer
// holds back.
class DevicePrinter final : public JobDevice {
 public:
  DevicePrinter(std::string path, bool gives_busy)
      : path_(std::move(path)), gives_busy_(gives_busy) {}
  ~DevicePrinter() override {
    if (fd_ >= 0) close(fd_);
  }

  uint8_t status() override {
    if (broken_ || !open_device()) return kNotReady;
    if (!drain(fd_, pending_) && !passing(errno)) broken(errno);
    if (broken_) return kNotReady;
    int lines = 0;
    uint8_t bits = ioctl(fd_, LPGETSTATUS, &lines) == 0 ? bios_status_from_lp(lines, gives_busy_)
                                                        : kPrinterReady;
    if (!pending_.empty()) bits &= static_cast<uint8_t>(~kPrinterNotBusy);
    return bits;
  }

  void write(uint8_t byte) override {
    if (broken_ || !open_device()) return;
    pending_.push_back(static_cast<char>(byte));
    if (!drain(fd_, pending_) && !passing(errno)) broken(errno);
  }

 private:
  bool open_device() {
    if (fd_ >= 0) return true;
    fd_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
      open_error_ = "print job not printed: cannot open " + path_ + " (" + reason(errno) + ")";
    return fd_ >= 0;
  }
  // The printer driver's answers while the printer is off line, out of
  // paper or in error: the bytes wait, the printer is busy meanwhile.
  static bool passing(int err) { return err == EIO || err == ENOSPC || err == EBUSY; }
  void broken(int err) {
    broken_ = true;
    fail("print job incomplete: writing " + path_ + " failed (" + reason(err) + ")");
  }
  void finish_job() override {
    if (fd_ >= 0) {
      if (!broken_ && !deliver(fd_, pending_))
        fail("print job incomplete: " + path_ + " did not take the end of the job");
      close(fd_);
    } else if (!open_error_.empty()) {
      fail(open_error_);
    }
    fd_ = -1;
    open_error_.clear();
    pending_.clear();
    broken_ = false;
  }

  std::string path_;
  bool gives_busy_;
  int fd_ = -1;
  std::string pending_;
  bool broken_ = false;
  std::string open_error_;
};

// A command run by /bin/sh for each job, reading the job on its standard
// input: the pipe opens at the job's first byte and closes at its end.
class PipePrinter final : public JobDevice {
 public:
  explicit PipePrinter(std::string command) : command_(std::move(command)) {}
  ~PipePrinter() override {
    if (fd_ >= 0) close(fd_);
    if (errors_ >= 0) close(errors_);
    if (pid_ > 0) lingering_.push_back(pid_);
    reap(false);
    // No command outlives the program.
    for (pid_t pid : lingering_) {
      int status = 0;
      end_command(pid, status);
    }
  }

  uint8_t status() override {
    reap(true);
    held_ = true;
    if (broken_) return kNotReady;
    held_ = false;
    if (fd_ < 0) return kPrinterReady;
    if (!drain(fd_, pending_)) stopped_reading();
    pollfd p{fd_, POLLOUT, 0};
    if (!broken_ && poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP))) stopped_reading();
    held_ = broken_ || !pending_.empty();
    if (broken_) return kNotReady;
    return pending_.empty() ? kPrinterReady : kPrinterSelected;  // busy while it catches up
  }

  void write(uint8_t byte) override {
    held_ = false;
    if (broken_) return;
    if (fd_ < 0 && !start()) return;
    pending_.push_back(static_cast<char>(byte));
    ++bytes_;
    if (!drain(fd_, pending_)) stopped_reading();
  }

 private:
  std::string quoted() const { return "\"" + command_ + "\""; }

  bool start() {
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) {
      broken_ = true;
      fail("print job not printed: cannot run " + quoted() + " (" + reason(errno) + ")");
      return false;
    }
    errors_ = memfd_create("tal-printer-errors", MFD_CLOEXEC);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, p[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (errors_ >= 0) {
      posix_spawn_file_actions_adddup2(&actions, errors_, 2);
    } else {
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Nothing of the terminal reaches the command: no descriptor but the
    // three it is given, every signal at its default (SIGPIPE and SIGXFSZ
    // are ignored here), none blocked, and a process group of its own, so
    // that it can be ended whole.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t defaults, none;
    // Every bit set: sigfillset leaves out the C library's own two
    // signals, which posix_spawn would then leave ignored.
    std::memset(&defaults, 0xFF, sizeof defaults);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    std::string sh = "sh", dash_c = "-c";
    char* argv[] = {sh.data(), dash_c.data(), command_.data(), nullptr};
    int err = posix_spawn(&pid_, "/bin/sh", &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(p[0]);
    if (err != 0) {
      close(p[1]);
      pid_ = -1;
      broken_ = true;
      fail("print job not printed: cannot run " + quoted() + " (" + reason(err) + ")");
      return false;
    }
    fd_ = p[1];
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    return true;
  }

  void stopped_reading() {
    if (broken_) return;
    broken_ = true;
    fail("print job incomplete: " + quoted() + " stopped reading after " +
         std::to_string(bytes_ - pending_.size()) + " bytes");
  }

  // Waits for the command to end, at most `ms`; false when it is still
  // running.
  static bool wait_for(pid_t pid, int& status, int ms) {
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    int64_t until = now_ms() + ms;
    for (;;) {
      pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid) break;
      if (r < 0 && errno != EINTR) {
        status = 0;  // not ours to wait for any more
        break;
      }
      int64_t left = until - now_ms();
      if (left <= 0) {
        if (pidfd >= 0) close(pidfd);
        return false;
      }
      if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) < 0 && errno == EINTR) {
          close(pidfd);
          return false;  // a signal: the program has something else to do
        }
      } else {
        timespec step{0, 20'000'000};
        nanosleep(&step, nullptr);
      }
    }
    if (pidfd >= 0) close(pidfd);
    return true;
  }

  // The command's last line on standard error.
  std::string error_text() {
    if (errors_ < 0) return {};
    char buf[4096];
    ssize_t n = pread(errors_, buf, sizeof buf, 0);
    if (n <= 0) return {};
    std::string all(buf, static_cast<size_t>(n));
    while (!all.empty() && (all.back() == '\n' || all.back() == '\r')) all.pop_back();
    size_t nl = all.find_last_of('\n');
    std::string line = nl == std::string::npos ? all : all.substr(nl + 1);
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    if (line.size() > 120) line.resize(120);
    return line;
  }

  std::string ended_badly(int status) {
    std::string how = WIFEXITED(status) ? "ended with status " + std::to_string(WEXITSTATUS(status))
                                        : "was ended by signal " + std::to_string(WTERMSIG(status));
    std::string text = error_text();
    return "print job failed: " + quoted() + " " + how + (text.empty() ? "" : ": " + text);
  }

  // Ends a command that will not take its job: its process group gets
  // SIGTERM and, after a short grace, SIGKILL. True when it had ended by
  // itself before (its status is then in `status`).
  static bool end_command(pid_t pid, int& status) {
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
    kill(-pid, SIGTERM);
    // Watched without collecting it, so that its group stays its own
    // until the SIGKILL for whatever is left of the group.
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      poll(&p, 1, kEndGraceMs);
      close(pidfd);
    } else {
      poll(nullptr, 0, kEndGraceMs);  // the whole grace
    }
    kill(-pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
  }

  void finish_job() override {
    // A job that ends while the command holds it back (its pipe full or
    // closed) was given up with ESCAPE: the rest is not waited for.
    bool given_up = held_;
    held_ = false;
    if (fd_ >= 0) {
      if (!broken_ && (given_up || !deliver(fd_, pending_))) stopped_reading();
      close(fd_);
      fd_ = -1;
    }
    if (pid_ > 0) {
      int status = 0;
      if (broken_) {
        // It stopped reading: it is ended, at once.
        if (end_command(pid_, status) && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
          refail(ended_badly(status));
      } else if (wait_for(pid_, status, kJobEndWaitMs)) {
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) refail(ended_badly(status));
      } else {
        lingering_.push_back(pid_);
      }
      pid_ = -1;
    }
    if (errors_ >= 0) close(errors_);
    errors_ = -1;
    pending_.clear();
    bytes_ = 0;
    broken_ = false;
  }

  // Commands still running after their job ended: collected when done.
  void reap(bool tell) {
    for (size_t i = 0; i < lingering_.size();) {
      int status = 0;
      pid_t r = waitpid(lingering_[i], &status, WNOHANG);
      if (r == 0 || (r < 0 && errno == EINTR)) {
        ++i;
        continue;
      }
      if (tell && r == lingering_[i] && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
        fail_late(ended_badly(status));
      lingering_.erase(lingering_.begin() + static_cast<long>(i));
    }
  }

  std::string command_;
  pid_t pid_ = -1;
  int fd_ = -1;
  int errors_ = -1;
  std::string pending_;
  uint64_t bytes_ = 0;
  bool broken_ = false;
  bool held_ = false;  // the last status held the job back
  std::vector<pid_t> lingering_;
};

// A printer setting that names no printer that can work here.
class UnavailablePrinter final : public JobDevice {
 public:
  explicit UnavailablePrinter(std::string why) : why_(std::move(why)) {}
  uint8_t status() override {
    fail("print job not printed: " + why_);
    return kNotReady;
  }
  void write(uint8_t) override {}

 private:
  void finish_job() override {}
  std::string why_;
};

}  // namespace

uint8_t bios_status_from_lp(int lp_status, bool gives_busy) {
  uint8_t bits = 0;
  if (lp_status & LP_PSELECD) bits |= kPrinterSelected;
  if (lp_status & LP_POUTPA) bits |= kPrinterOutOfPaper;
  if (!(lp_status & LP_PERRORP)) bits |= kPrinterIoError;  // the error line is active low
  if (!gives_busy || (lp_status & LP_PBUSY)) bits |= kPrinterNotBusy;
  return bits;
}

std::unique_ptr<PrinterDevice> make_printer_device(std::string_view setting) {
  if (setting.empty()) return std::make_unique<FilePrinter>("tal.prn");
  if (setting.front() == '|') {
    std::string command(setting.substr(1));
    if (command.find_first_not_of(" \t") == std::string::npos)
      return std::make_unique<UnavailablePrinter>("TAL_PRINTER names no command after \"|\"");
    return std::make_unique<PipePrinter>(command);
  }
  if (setting.starts_with("pdf:") || setting.starts_with("lp:")) {
    if (auto page = make_page_printer(setting)) return page;
    return std::make_unique<UnavailablePrinter>(
        "the page printer for TAL_PRINTER=" + std::string(setting) + " is not available");
  }
  std::string path(setting);
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode))
    return std::make_unique<DevicePrinter>(path, major(st.st_rdev) == kLpMajor);
  // A named pipe is written like a device, without blocking: while no
  // program reads it, it is a printer that is not ready.
  if (stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
    return std::make_unique<DevicePrinter>(path, false);
  return std::make_unique<FilePrinter>(path);
}

}  // namespace tal::pc
