// Delays and the speaker: every pause is counted in delay units (a
// hundredth of two clock ticks), and the four tone patterns.
#pragma once

#include <cstdint>

namespace tal {

struct Tal;

struct SoundState {
  uint16_t calibration = 8000;  // tick reads in two ticks
};

inline constexpr uint32_t kTimerClock = 1193280;

void calibrate_delay(Tal& t);
void delay(Tal& t, uint16_t units);
void sound_tone(Tal& t, uint16_t frequency, uint16_t duration);
void error_tone(Tal& t);
void acknowledge_tone(Tal& t);
void not_found_tone(Tal& t);
void click(Tal& t);

}  // namespace tal
