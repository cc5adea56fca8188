// The headless machine's speaker: the timer and port 61h writes turned
// into the tones sounded, on the speaker's own virtual time.
#include <cmath>

#include "pc/headless.h"

namespace tal::pc {

// The speaker's time before a write or a hold: never behind the program's,
// and the program's own after a key (the new sound takes over).
void HeadlessMachine::speaker_catch_up() {
  if (take_over_ || speaker_us < now_us) speaker_us = now_us;
  take_over_ = false;
}

void HeadlessMachine::speaker_hold(uint32_t units) {
  sleeps.push_back(units);
  speaker_catch_up();
  speaker_us += static_cast<uint64_t>(std::llround(units * kUnitUs));
}

void HeadlessMachine::port_out(uint16_t port, uint8_t value) {
  speaker_catch_up();
  switch (port) {
    case kPortTimerMode:
      divisor_low_next_ = true;
      break;
    case kPortTimer2:
      if (divisor_low_next_) {
        divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
      } else {
        divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
      }
      divisor_low_next_ = !divisor_low_next_;
      break;
    case kPortSpeaker:
      port61 = value;
      speaker_update();
      break;
    default:
      break;
  }
}

uint8_t HeadlessMachine::port_in(uint16_t port) {
  return port == kPortSpeaker ? port61 : 0xFF;
}

void HeadlessMachine::speaker_update() {
  bool on = (port61 & 0x03) == 0x03 && divisor_ != 0;
  if (on && !sounding_) {
    sounding_ = true;
    tone_start_us_ = speaker_us;
  } else if (!on && sounding_) {
    sounding_ = false;
    Tone t;
    t.divisor = divisor_;
    t.frequency = static_cast<int>(std::lround(1193182.0 / divisor_));
    t.units = static_cast<uint32_t>(std::lround((speaker_us - tone_start_us_) / kUnitUs));
    t.start_us = tone_start_us_;
    tones.push_back(t);
  }
}

}  // namespace tal::pc
