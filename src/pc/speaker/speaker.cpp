#include "pc/speaker/speaker.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "pc/dynamic_library.h"
#include "pc/machine.h"

namespace tal::pc {

// The functions of SDL2 the speaker uses, bound when the first tone sounds.
#define SDL_FUNCTIONS(X)      \
  X(SDL_CloseAudioDevice)     \
  X(SDL_InitSubSystem)        \
  X(SDL_LogSetOutputFunction) \
  X(SDL_OpenAudioDevice)      \
  X(SDL_PauseAudioDevice)     \
  X(SDL_Quit)                 \
  X(SDL_QuitSubSystem)        \
  X(SDL_SetHint)              \
  X(SDL_TLSCleanup)

struct Sdl {
  TAL_LIBRARY_FUNCTIONS(SDL_FUNCTIONS)
};

namespace {

// The library belongs to the process: opened once, for the first tone, so a
// run that sounds none neither loads it nor its many dependencies.
const Sdl* sdl_library() {
  static DynamicLibrary library("libSDL2-2.0.so.0");
  static Sdl functions;
  static const bool loaded = functions.load(library);
  return loaded ? &functions : nullptr;
}

constexpr int16_t kAmplitude = 6000;
// Silence after which the device is closed again.
constexpr int64_t kCloseAfterNs = 500'000'000;
// What the device holds beyond the queue (two buffers of 512 samples, and
// some): the time a sound needs to be heard out at the end.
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

void no_log(void*, int, SDL_LogPriority, const char*) {}

void no_alsa_message(const char*, int, const char*, int, const char*, ...) {}

// ALSA also complains from the audio thread while a tone plays (buffer
// underruns and the like); its message handler is replaced by one that
// says nothing. SDL loads the same library, so the handler is the one it
// gets.
void silence_alsa() {
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (alsa == nullptr) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(no_alsa_message);
}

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

Speaker::Speaker(SoundOutput output, std::function<void()> bell)
    : output_(output), bell_(std::move(bell)) {}

Speaker::~Speaker() {
  finish();
  if (subsystem_up_) sdl_->SDL_Quit();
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

// The speaker's thread: opens the device when a sound is queued, waits while
// it plays, and closes the device after a silence; with nothing to do it
// sleeps without waking.
void Speaker::run() {
  std::unique_lock<std::mutex> g(lock_);
  int64_t quiet_since = -1;
  for (;;) {
    const bool idle = renderer_.idle();
    if (stop_ && (idle || device_.load() == 0 || monotonic_ns() >= stop_by_ns_)) break;
    if (device_.load() == 0) {
      if (idle) {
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
    const int64_t now = monotonic_ns();
    if (!idle) {
      quiet_since = -1;
      int64_t until = stop_ ? stop_by_ns_ : now + renderer_.left_ns() + kDrainSlackNs;
      wake_.wait_for(g, std::chrono::nanoseconds(std::max<int64_t>(until - now, 1'000'000)));
      continue;
    }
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
  // What SDL keeps for this thread (its error text) goes with the thread.
  if (sdl_ != nullptr) sdl_->SDL_TLSCleanup();
}

bool Speaker::open_device() {
  QuietStderr quiet;
  silence_alsa();
  if (sdl_ == nullptr) sdl_ = sdl_library();
  if (sdl_ == nullptr) return false;
  sdl_->SDL_LogSetOutputFunction(no_log, nullptr);
  sdl_->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl_->SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "tal");
  if (sdl_->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  subsystem_up_ = true;
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &Speaker::fill;
  want.userdata = this;
  {
    // The device opens paused: it plays once the renderer knows its rate.
    SDL_AudioDeviceID id =
        sdl_->SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
      sdl_->SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    std::lock_guard<std::mutex> g(lock_);
    renderer_.restart(have.freq);
    device_ = id;
  }
  sdl_->SDL_PauseAudioDevice(device_.load(), 0);
  return true;
}

void Speaker::close_device() {
  uint32_t id = device_.exchange(0);
  if (id == 0) return;
  QuietStderr quiet;
  sdl_->SDL_CloseAudioDevice(id);
  // The audio subsystem keeps a thread of its own (device detection) that
  // wakes regularly; it goes too, so an idle program does nothing at all.
  sdl_->SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Speaker::fill(void* self, uint8_t* stream, int bytes) {
  auto* s = static_cast<Speaker*>(self);
  std::lock_guard<std::mutex> g(s->lock_);
  s->renderer_.render(reinterpret_cast<int16_t*>(stream), bytes / 2);
}

}  // namespace tal::pc
