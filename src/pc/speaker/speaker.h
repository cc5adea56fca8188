// The PC speaker: timer channel 2 (ports 43h and 42h) and the two gate bits
// of port 61h, sounded through SDL2 audio as a square wave, or through the
// terminal bell. This folder is the only code that includes the SDL headers;
// it touches the audio device, and standard error only to hush the audio
// library while the device opens and closes (the bell is the terminal's,
// handed in).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>

namespace tal::pc {

inline constexpr double kTimerHz = 1193182.0;

// The ports as the speaker sees them.
class SpeakerPorts {
 public:
  // True when the sound changed (it started, stopped or changed pitch).
  bool write(uint16_t port, uint8_t value);
  uint8_t read(uint16_t port) const;
  // The frequency sounding now in Hz: timer rate / divisor while both gate
  // bits are set; 0 when silent.
  double frequency() const;

 private:
  uint16_t divisor_ = 0;
  bool low_next_ = true;
  uint8_t port61_ = 0;
};

// A change of the sound at a moment of the monotonic clock.
struct SoundChange {
  int64_t at_ns = 0;
  double hz = 0;  // 0: silence
};

// Renders the changes as a square wave, `latency_ns` behind the clock of
// the first change, so that every tone and pause keeps its length however
// late the audio device starts or asks for samples.
class ToneRenderer {
 public:
  ToneRenderer(int rate = 48000, int64_t latency_ns = 0) : rate_(rate), latency_ns_(latency_ns) {}
  void push(SoundChange change);
  void render(int16_t* out, int count);
  bool silent() const { return hz_ == 0 && queue_.empty(); }

 private:
  int rate_;
  int64_t latency_ns_;
  std::deque<SoundChange> queue_;
  bool started_ = false;
  int64_t clock0_ns_ = 0;
  uint64_t samples_ = 0;
  double hz_ = 0;
  double phase_ = 0;
};

enum class SoundOutput {
  audio,  // SDL2 audio; the terminal bell when no device opens
  bell,   // the terminal bell at the start of each tone
  off,
};
// TAL_SOUND: "bell", "off", anything else (or unset) audio.
SoundOutput sound_output_for(const char* setting);

struct Sdl;  // the SDL2 functions the speaker uses

class Speaker {
 public:
  Speaker(SoundOutput output, std::function<void()> bell);
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  void port_out(uint16_t port, uint8_t value, int64_t now_ns);
  uint8_t port_in(uint16_t port) const { return ports_.read(port); }
  // The moment at which `idle` should be called to close an audio device
  // that has fallen silent; -1 when there is none. A paused device still
  // wakes its thread, so it is closed when not in use.
  int64_t deadline_ns() const;
  void idle(int64_t now_ns);
  SoundOutput output() const { return output_; }
  bool device_open() const { return device_ != 0; }

 private:
  bool open_device();
  void close_device();
  static void fill(void* self, uint8_t* stream, int bytes);

  SoundOutput output_;
  std::function<void()> bell_;
  SpeakerPorts ports_;
  double hz_ = 0;
  const Sdl* sdl_ = nullptr;  // the SDL2 functions, once the first tone has loaded them
  uint32_t device_ = 0;       // SDL_AudioDeviceID, 0 when closed
  bool subsystem_up_ = false;
  int64_t last_change_ns_ = 0;
  std::mutex lock_;  // guards renderer_ against the audio thread
  ToneRenderer renderer_;
};

}  // namespace tal::pc
