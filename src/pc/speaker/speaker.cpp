#include "pc/speaker/speaker.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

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
  X(SDL_SetHint)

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

void ToneRenderer::push(SoundChange change) {
  if (!started_) {
    started_ = true;
    clock0_ns_ = change.at_ns;
    samples_ = 0;
  }
  queue_.push_back(change);
}

void ToneRenderer::render(int16_t* out, int count) {
  for (int i = 0; i < count; ++i) {
    if (started_) {
      int64_t t = clock0_ns_ - latency_ns_ +
                  static_cast<int64_t>(samples_ * 1'000'000'000ULL / static_cast<uint64_t>(rate_));
      while (!queue_.empty() && queue_.front().at_ns <= t) {
        hz_ = queue_.front().hz;
        queue_.pop_front();
      }
      ++samples_;
    }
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

SoundOutput sound_output_for(const char* setting) {
  std::string_view s = setting ? setting : "";
  if (s == "bell") return SoundOutput::bell;
  if (s == "off") return SoundOutput::off;
  return SoundOutput::audio;
}

Speaker::Speaker(SoundOutput output, std::function<void()> bell)
    : output_(output), bell_(std::move(bell)) {}

Speaker::~Speaker() {
  close_device();
  if (subsystem_up_) sdl_->SDL_Quit();
}

void Speaker::port_out(uint16_t port, uint8_t value, int64_t now_ns) {
  if (!ports_.write(port, value)) return;
  double hz = ports_.frequency();
  bool starts = hz_ == 0 && hz != 0;
  hz_ = hz;
  if (output_ == SoundOutput::audio && device_ == 0 && starts && !open_device()) {
    output_ = SoundOutput::bell;
  }
  switch (output_) {
    case SoundOutput::off:
      return;
    case SoundOutput::bell:
      if (starts && bell_) bell_();
      return;
    case SoundOutput::audio:
      if (device_ == 0) return;  // a change while closed is silence
      {
        std::lock_guard<std::mutex> g(lock_);
        renderer_.push({now_ns, hz});
      }
      last_change_ns_ = now_ns;
      return;
  }
}

int64_t Speaker::deadline_ns() const {
  if (device_ == 0 || hz_ != 0) return -1;
  return last_change_ns_ + kCloseAfterNs;
}

void Speaker::idle(int64_t now_ns) {
  int64_t d = deadline_ns();
  if (d >= 0 && now_ns >= d) close_device();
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
  device_ = sdl_->SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    sdl_->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  {
    std::lock_guard<std::mutex> g(lock_);
    // Two buffers behind the clock: each change is known before it is due.
    int64_t latency = 2LL * have.samples * 1'000'000'000LL / have.freq;
    renderer_ = ToneRenderer(have.freq, latency);
  }
  sdl_->SDL_PauseAudioDevice(device_, 0);
  return true;
}

void Speaker::close_device() {
  if (device_ == 0) return;
  QuietStderr quiet;
  sdl_->SDL_CloseAudioDevice(device_);
  device_ = 0;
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
