#include "pc/speaker/speaker.h"

#include <alsa/asoundlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "pc/dynamic_library.h"
#include "pc/machine.h"

namespace tal::pc {

// The functions of libasound the speaker uses, bound when the first tone sounds.
#define ALSA_FUNCTIONS(X)      \
  X(snd_lib_error_set_handler) \
  X(snd_pcm_close)             \
  X(snd_pcm_drain)             \
  X(snd_pcm_open)              \
  X(snd_pcm_recover)           \
  X(snd_pcm_set_params)        \
  X(snd_pcm_writei)

struct Alsa {
  TAL_LIBRARY_FUNCTIONS(ALSA_FUNCTIONS)
};

namespace {

void no_alsa_message(const char*, int, const char*, int, const char*, ...) {}

// The library belongs to the process: opened once, for the first tone, so a
// run that sounds none never loads it. Its messages (no sound card, an
// underrun) would land on the screen: its handler says nothing.
const Alsa* alsa_library() {
  std::string error;
  const Alsa* functions = process_library<Alsa>("libasound.so.2", error);
  if (functions != nullptr) functions->snd_lib_error_set_handler(no_alsa_message);
  return functions;
}

// Whether ALSA's default device can be anything at all: a sound card, a
// sound server's socket, or a configuration of the system's or the user's
// that may name another. Without any the library is not even loaded: a
// machine without sound pays nothing for the tones.
bool default_device_may_answer() {
  if (std::getenv("PULSE_SERVER") != nullptr || std::getenv("ALSA_CONFIG_PATH") != nullptr)
    return true;
  std::vector<std::string> paths = {"/etc/asound.conf", "/run/pulse/native"};
  if (const char* home = std::getenv("HOME")) paths.push_back(std::string(home) + "/.asoundrc");
  if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
    paths.push_back(std::string(run) + "/pulse/native");
    paths.push_back(std::string(run) + "/pipewire-0");
  }
  for (const std::string& p : paths)
    if (access(p.c_str(), F_OK) == 0) return true;
  // A card's playback device: /dev/snd/pcmC0D0p.
  DIR* snd = opendir("/dev/snd");
  if (snd == nullptr) return false;
  bool found = false;
  while (const dirent* e = readdir(snd)) {
    const std::string_view name = e->d_name;
    found = found || (name.starts_with("pcmC") && name.ends_with('p'));
  }
  closedir(snd);
  return found;
}

constexpr int kRate = 48000;
// What the device holds ahead of the sound heard, and what is written at a
// time: short, so that the next key's tone takes over soon.
constexpr unsigned kLatencyUs = 30'000;
constexpr int kWriteFrames = 512;
constexpr int16_t kAmplitude = 6000;
// Silence after which the device is closed again.
constexpr int64_t kCloseAfterNs = 500'000'000;
// What the device holds beyond the queue (its latency, and some): the time a
// sound needs to be heard out at the end.
constexpr int64_t kDrainSlackNs = 30'000'000;

int64_t monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// ALSA writes its complaints (no sound card and the like) on standard
// error, which is the screen; while the audio system is started or stopped
// standard error goes to /dev/null.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = fcntl(2, F_DUPFD_CLOEXEC, 0);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, 2);
      close(null);
    }
  }
  ~QuietStderr() {
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

bool SpeakerPorts::write(uint16_t port, uint8_t value) {
  double before = frequency();
  switch (port) {
    case kPortTimerMode:
      low_next_ = true;
      break;
    case kPortTimer2:
      if (low_next_) {
        divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
      } else {
        divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
      }
      low_next_ = !low_next_;
      break;
    case kPortSpeaker:
      port61_ = value;
      break;
    default:
      break;
  }
  return frequency() != before;
}

uint8_t SpeakerPorts::read(uint16_t port) const {
  return port == kPortSpeaker ? port61_ : 0xFF;
}

double SpeakerPorts::frequency() const {
  if ((port61_ & 0x03) != 0x03 || divisor_ == 0) return 0;
  return kTimerHz / divisor_;
}

void ToneRenderer::push(SoundChange change, int64_t now_ns, bool take_over) {
  if (take_over) queue_.clear();
  // The clock's present moment becomes the next sample.
  if (take_over || idle()) shift_ns_ = sample_ns() - now_ns;
  queue_.push_back(change);
}

void ToneRenderer::render(int16_t* out, int count) {
  for (int i = 0; i < count; ++i) {
    int64_t t = sample_ns() - shift_ns_;
    while (!queue_.empty() && queue_.front().at_ns <= t) {
      hz_ = queue_.front().hz;
      queue_.pop_front();
    }
    ++samples_;
    if (hz_ > 0) {
      out[i] = phase_ < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
      phase_ += hz_ / rate_;
      if (phase_ >= 1.0) phase_ -= 1.0;
    } else {
      out[i] = 0;
      phase_ = 0;
    }
  }
}

int64_t ToneRenderer::left_ns() const {
  if (queue_.empty()) return 0;
  return std::max<int64_t>(0, queue_.back().at_ns + shift_ns_ - sample_ns());
}

void ToneRenderer::restart(int rate) {
  const int64_t clock_ns = sample_ns() - shift_ns_;  // the moment the next sample stands for
  rate_ = rate;
  samples_ = 0;
  shift_ns_ = -clock_ns;
}

SoundOutput sound_output_for(const char* setting) {
  std::string_view s = setting ? setting : "";
  if (s == "bell") return SoundOutput::bell;
  if (s == "off") return SoundOutput::off;
  return SoundOutput::audio;
}

Speaker::Speaker(SoundOutput output, std::function<void()> bell, std::string device)
    : output_(output), bell_(std::move(bell)), device_name_(std::move(device)) {}

Speaker::~Speaker() {
  finish();
}

SoundOutput Speaker::output() const {
  return failed_.load() ? SoundOutput::bell : output_;
}

// The speaker's time for the next write or hold: never behind the clock,
// and the clock's own after a key (the coming sound takes over).
int64_t Speaker::stamp(int64_t now_ns) {
  if (take_over_ || time_ns_ < now_ns) time_ns_ = now_ns;
  cut_next_ = cut_next_ || take_over_;
  take_over_ = false;
  return time_ns_;
}

void Speaker::port_out(uint16_t port, uint8_t value, int64_t now_ns) {
  int64_t at = stamp(now_ns);
  if (!ports_.write(port, value)) return;
  double hz = ports_.frequency();
  bool starts = hz_ == 0 && hz != 0;
  hz_ = hz;
  if (!audible_) return;
  switch (output()) {
    case SoundOutput::off:
      return;
    case SoundOutput::bell:
      if (starts && bell_) bell_();
      return;
    case SoundOutput::audio:
      queue({at, hz}, now_ns);
      return;
  }
}

void Speaker::hold(uint32_t units, int64_t now_ns) {
  time_ns_ = stamp(now_ns) + std::llround(units * kDelayUnitSeconds * 1e9);
}

void Speaker::set_audible(bool audible) {
  if (!audible) finish();
  audible_ = audible;
}

void Speaker::wait_for_screen() {
  std::lock_guard<std::mutex> g(lock_);
  wait_for_screen_ = true;
}

void Speaker::screen_drawn() {
  if (drawn_told_) return;
  drawn_told_ = true;
  {
    std::lock_guard<std::mutex> g(lock_);
    wait_for_screen_ = false;
  }
  wake_.notify_one();
}

void Speaker::queue(SoundChange change, int64_t now_ns) {
  {
    std::lock_guard<std::mutex> g(lock_);
    renderer_.push(change, now_ns, cut_next_);
  }
  cut_next_ = false;
  if (!thread_.joinable()) thread_ = std::thread(&Speaker::run, this);
  wake_.notify_one();
}

void Speaker::finish() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> g(lock_);
    stop_ = true;
    stop_by_ns_ = monotonic_ns() + renderer_.left_ns() + kDrainSlackNs;
  }
  wake_.notify_one();
  thread_.join();
  thread_ = std::thread();
  std::lock_guard<std::mutex> g(lock_);
  stop_ = false;
  renderer_ = ToneRenderer();
}

// The speaker's thread: opens the device when a sound is queued, writes its
// samples while it plays, and closes the device after a silence; with
// nothing to do it sleeps without waking.
void Speaker::run() {
  std::unique_lock<std::mutex> g(lock_);
  int64_t quiet_since = -1;
  std::array<int16_t, kWriteFrames> samples{};
  for (;;) {
    const bool idle = renderer_.idle();
    if (stop_ && (idle || !device_open() || monotonic_ns() >= stop_by_ns_)) break;
    if (!device_open()) {
      if (idle || wait_for_screen_) {
        wake_.wait(g);
        continue;
      }
      g.unlock();
      const bool opened = open_device();
      g.lock();
      if (!opened) {
        failed_ = true;  // the terminal bell from now on
        renderer_ = ToneRenderer();
        break;
      }
      quiet_since = -1;
      continue;
    }
    if (!idle) {
      // The write waits while the device is full: it keeps the time.
      quiet_since = -1;
      renderer_.render(samples.data(), kWriteFrames);
      g.unlock();
      write_device(samples.data(), kWriteFrames);
      g.lock();
      continue;
    }
    const int64_t now = monotonic_ns();
    if (quiet_since < 0) quiet_since = now;
    if (now - quiet_since >= kCloseAfterNs) {
      g.unlock();
      close_device();
      g.lock();
      quiet_since = -1;
      continue;
    }
    wake_.wait_for(g, std::chrono::nanoseconds(kCloseAfterNs - (now - quiet_since)));
  }
  g.unlock();
  close_device();
}

bool Speaker::open_device() {
  if (device_name_ == "default" && !default_device_may_answer()) return false;
  QuietStderr quiet;
  if (alsa_ == nullptr) alsa_ = alsa_library();
  if (alsa_ == nullptr) return false;
  snd_pcm_t* pcm = nullptr;
  if (alsa_->snd_pcm_open(&pcm, device_name_.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) return false;
  // The rate asked for is the rate played: the library resamples for a
  // device that has another, so the tones keep their pitch.
  if (alsa_->snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                                kLatencyUs) < 0) {
    alsa_->snd_pcm_close(pcm);
    return false;
  }
  std::lock_guard<std::mutex> g(lock_);
  renderer_.restart(kRate);
  device_ = pcm;
  return true;
}

void Speaker::write_device(const int16_t* samples, int count) {
  auto* pcm = static_cast<snd_pcm_t*>(device_.load());
  // An underrun (the device ran dry in a silence) is recovered from; a
  // device that keeps failing loses the rest of these samples.
  for (int tries = 0; count > 0 && tries < 4;) {
    const snd_pcm_sframes_t n =
        alsa_->snd_pcm_writei(pcm, samples, static_cast<snd_pcm_uframes_t>(count));
    if (n < 0) {
      ++tries;
      if (alsa_->snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) return;
      continue;
    }
    samples += n;
    count -= static_cast<int>(n);
  }
}

void Speaker::close_device() {
  auto* pcm = static_cast<snd_pcm_t*>(device_.exchange(nullptr));
  if (pcm == nullptr) return;
  QuietStderr quiet;
  alsa_->snd_pcm_drain(pcm);
  alsa_->snd_pcm_close(pcm);
}

}  // namespace tal::pc
