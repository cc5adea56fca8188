// Delays and the speaker: every pause is counted in delay units (a
// hundredth of two clock ticks), and the four tone patterns. A model room
// that talks to the machine layer: it reaches the speaker ports and the
// clock through the pc::Machine it is given, and is told the tone setting
// (/TC, the parameter block's tone byte) rather than reading it.
//
// Two kinds of pause: a tone's length and the pauses between sounds are
// the speaker's (sound_pause), played from its queue while the program
// goes on; `delay` is a pause the program itself waits, for what the user
// is meant to see meanwhile (a notice held on the screen).
#pragma once

#include <cstdint>

namespace tal {

// The ports and the pauses the sound room uses, in the PC's terms.
class SoundPorts {
 public:
  virtual void port_out(uint16_t port, uint8_t value) = 0;
  virtual uint8_t port_in(uint16_t port) = 0;
  // The speaker's sound (a tone or silence) lasts `units` longer.
  virtual void speaker_hold(uint32_t units) = 0;
  // The program waits `units`.
  virtual void sleep_units(uint32_t units) = 0;

 protected:
  ~SoundPorts() = default;
};

inline constexpr uint16_t kPortTimer2Data = 0x42;  // timer channel 2, the speaker's
inline constexpr uint16_t kPortTimerControl = 0x43;
inline constexpr uint16_t kPortSpeakerGate = 0x61;

struct SoundState {
  uint16_t calibration = 8000;  // tick reads in two ticks
};

inline constexpr uint32_t kTimerClock = 1193280;

void calibrate_delay(SoundState& s);
void delay(SoundPorts& m, uint16_t units);
// A pause in the sound: the speaker keeps its state for `units` before the
// next port write takes effect; the program does not wait.
void sound_pause(SoundPorts& m, uint16_t units);
void sound_tone(SoundPorts& m, uint16_t frequency, uint16_t duration);
// Each tone sounds only when its bit of `tone_setting` is set.
void error_tone(SoundPorts& m, uint8_t tone_setting);
// Whether the setting sounds the error and not-found tones.
bool error_tones_on(uint8_t tone_setting);
void acknowledge_tone(SoundPorts& m, uint8_t tone_setting);
void not_found_tone(SoundPorts& m, uint8_t tone_setting);
void click(SoundPorts& m, uint8_t tone_setting);

}  // namespace tal
