// The PC speaker: timer channel 2 (ports 43h and 42h) and the two gate bits
// of port 61h, sounded through ALSA's libasound (which the desktop sound
// servers serve too) as a square wave, or through the terminal bell. This
// folder is the only code that includes the ALSA headers; it touches the
// audio device, and standard error only to hush the audio library while the
// device opens and closes (the bell is the terminal's, handed in).
//
// The speaker keeps a time of its own: the program's port writes and holds
// are laid out on it, and a thread of the speaker's plays them from a queue
// (opening the device, which can take a tenth of a second, writing the
// samples and closing it after a silence), so the program never waits for a
// sound. libasound is opened with the first tone, so a run that sounds none
// never loads it; a device that cannot be opened is tried once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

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

// A change of the sound at a moment of the speaker's time.
struct SoundChange {
  int64_t at_ns = 0;
  double hz = 0;  // 0: silence
};

// Renders the changes as a square wave. The changes are stamped on the
// monotonic clock; the first one after the renderer has fallen idle, and
// one that takes over, is lined up with the next sample, and the rest keep
// their distances from it, so every tone and pause keeps its length however
// late the device starts.
class ToneRenderer {
 public:
  explicit ToneRenderer(int rate = 48000) : rate_(rate) {}
  // `now_ns`: the clock when the change is queued. `take_over`: whatever is
  // still queued is dropped for this change.
  void push(SoundChange change, int64_t now_ns, bool take_over = false);
  void render(int16_t* out, int count);
  // Nothing sounding and nothing due.
  bool idle() const { return hz_ == 0 && queue_.empty(); }
  // How long the queued changes have still to play, in ns.
  int64_t left_ns() const;
  // The sample count starts again at the device's rate (it opens), the
  // next sample standing for the moment the next one stood for.
  void restart(int rate);

 private:
  int64_t sample_ns() const {
    return static_cast<int64_t>(samples_ * 1'000'000'000ULL / static_cast<uint64_t>(rate_));
  }
  int rate_;
  std::deque<SoundChange> queue_;
  int64_t shift_ns_ = 0;  // sample time minus clock time
  uint64_t samples_ = 0;
  double hz_ = 0;
  double phase_ = 0;
};

enum class SoundOutput {
  audio,  // ALSA audio; the terminal bell when no device opens
  bell,   // the terminal bell at the start of each tone
  off,
};
// TAL_SOUND: "bell", "off", anything else (or unset) audio.
SoundOutput sound_output_for(const char* setting);

struct Alsa;  // the libasound functions the speaker uses

class Speaker {
 public:
  // `device`: the ALSA device the tones go to ("null" takes them unheard).
  Speaker(SoundOutput output, std::function<void()> bell, std::string device = "default");
  // As finish().
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // `now_ns` is the monotonic clock; the write takes effect at the
  // speaker's time, which is never behind it.
  void port_out(uint16_t port, uint8_t value, int64_t now_ns);
  uint8_t port_in(uint16_t port) const { return ports_.read(port); }
  // The present sound lasts `units` delay units longer.
  void hold(uint32_t units, int64_t now_ns);
  // A key has been read: the next sound takes over from one still playing.
  void key_read() { take_over_ = true; }
  // Whether anything sounds (the full screen is up); turning it off
  // finishes what plays.
  void set_audible(bool audible);
  // The device opens only once screen_drawn() has been called: the first
  // screen is drawn before the audio library is loaded.
  void wait_for_screen();
  void screen_drawn();
  // A sound still playing may end (at most its own length); then the
  // device closes and the speaker's thread ends.
  void finish();
  SoundOutput output() const;
  bool device_open() const { return device_.load() != nullptr; }

 private:
  int64_t stamp(int64_t now_ns);
  void queue(SoundChange change, int64_t now_ns);
  void run();
  bool open_device();
  void write_device(const int16_t* samples, int count);
  void close_device();

  SoundOutput output_;
  std::function<void()> bell_;
  std::string device_name_;
  bool audible_ = true;
  SpeakerPorts ports_;
  double hz_ = 0;
  int64_t time_ns_ = 0;      // the speaker's time
  bool take_over_ = false;   // a key has been read since the last sound
  bool cut_next_ = false;    // the next change queued takes over
  bool drawn_told_ = false;  // screen_drawn() has been passed on

  // Shared with the speaker's thread.
  std::mutex lock_;
  std::condition_variable wake_;
  ToneRenderer renderer_;
  bool stop_ = false;
  bool wait_for_screen_ = false;        // no device until the screen is drawn
  int64_t stop_by_ns_ = 0;              // the monotonic clock by which a stopping speaker closes
  std::atomic<bool> failed_{false};     // no device could be opened
  std::atomic<void*> device_{nullptr};  // the open snd_pcm_t, written by the speaker's thread
  const Alsa* alsa_ = nullptr;          // the libasound functions, once the first tone loaded them
  std::thread thread_;
};

}  // namespace tal::pc
