#include "pc/terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tal::pc::signals {

namespace {

volatile sig_atomic_t g_terminate = 0;
volatile sig_atomic_t g_resize = 0;
int g_pipe[2] = {-1, -1};

struct Restore {
  std::atomic<bool> armed{false};
  int out_fd = -1;
  int in_fd = -1;
  termios modes{};
  char sequence[512]{};
  size_t length = 0;
};
Restore g_restore;

// The crash handlers run here, so that a stack overflow can still restore.
alignas(16) char g_alt_stack[64 * 1024];

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The other signals whose default ends the process (the real-time ones
// too): the terminal comes back first, then they end it as usual.
constexpr int kOtherEndingSignals[] = {SIGQUIT, SIGTRAP,   SIGSYS,  SIGXCPU, SIGUSR1, SIGUSR2,
                                       SIGALRM, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};

void wake() {
  int saved = errno;
  if (g_pipe[1] >= 0) {
    char b = 1;
    ssize_t n = write(g_pipe[1], &b, 1);
    (void)n;  // a full pipe is awake already
  }
  errno = saved;
}

void on_end(int) {
  g_terminate = 1;
  wake();
}

void on_resize(int) {
  g_resize = 1;
  wake();
}

// Only async-signal-safe calls: write and tcsetattr.
void restore_terminal() {
  if (!g_restore.armed.exchange(false)) return;
  size_t done = 0;
  while (done < g_restore.length) {
    ssize_t n = write(g_restore.out_fd, g_restore.sequence + done, g_restore.length - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (g_restore.in_fd >= 0) tcsetattr(g_restore.in_fd, TCSANOW, &g_restore.modes);
}

void on_crash(int sig) {
  restore_terminal();
  // The handler was reset to the default on entry; the signal raised again
  // is delivered when this handler returns, with its usual effect.
  raise(sig);
}

void at_exit() {
  restore_terminal();
}

}  // namespace

void install() {
  static bool installed = false;
  if (installed) return;
  installed = true;

  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;

  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_end;
  sa.sa_flags = 0;  // no restart: a blocking read returns and sees the flag
  for (int s : kEndSignals) sigaction(s, &sa, nullptr);

  sa.sa_handler = on_resize;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, nullptr);

  stack_t st{};
  st.ss_sp = g_alt_stack;
  st.ss_size = sizeof g_alt_stack;
  sigaltstack(&st, nullptr);
  sa.sa_handler = on_crash;
  sa.sa_flags = SA_RESETHAND | SA_ONSTACK;
  for (int s : kCrashSignals) sigaction(s, &sa, nullptr);
  sa.sa_flags = SA_RESETHAND;
  for (int s : kOtherEndingSignals) sigaction(s, &sa, nullptr);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaction(s, &sa, nullptr);

  signal(SIGPIPE, SIG_IGN);
  // A write beyond the file size limit (ulimit -f) then fails with EFBIG, so
  // that a save can report it, instead of ending the program on the spot.
  signal(SIGXFSZ, SIG_IGN);
  std::atexit(at_exit);
}

int wake_fd() {
  return g_pipe[0];
}

void drain_wake() {
  char buf[64];
  while (g_pipe[0] >= 0 && read(g_pipe[0], buf, sizeof buf) > 0) {
  }
}

bool terminate_requested() {
  return g_terminate != 0;
}

void request_terminate() {
  g_terminate = 1;
}

bool take_resize() {
  if (!g_resize) return false;
  g_resize = 0;
  return true;
}

void arm_restore(int out_fd, int in_fd, const termios& modes, std::string_view sequence) {
  g_restore.armed = false;
  g_restore.out_fd = out_fd;
  g_restore.in_fd = in_fd;
  g_restore.modes = modes;
  g_restore.length = std::min(sequence.size(), sizeof g_restore.sequence);
  std::memcpy(g_restore.sequence, sequence.data(), g_restore.length);
  g_restore.armed = true;
}

void disarm_restore() {
  g_restore.armed = false;
}

}  // namespace tal::pc::signals
