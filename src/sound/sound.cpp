#include "sound/sound.h"

#include "app/tal.h"

namespace tal {

namespace {

constexpr uint8_t kToneAcknowledge = 0x01;  // tone setting bit 0
constexpr uint8_t kToneError = 0x02;        // tone setting bit 1

constexpr uint8_t kTimer2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3
constexpr uint8_t kSpeakerGate = 0x01;
constexpr uint8_t kSpeakerData = 0x02;

// On this platform a pause sleeps for its units rather than counting clock
// reads, so the calibration is the nominal one read per delay unit: 100
// reads in two ticks. Nothing is measured and the clock is not read.
constexpr uint16_t kNominalCalibration = 100;

bool enabled(const Tal& t, uint8_t bits) {
  return (param(t, kParamTone) & bits) != 0;
}

}  // namespace

void calibrate_delay(Tal& t) {
  t.sound.calibration = kNominalCalibration;
}

void delay(Tal& t, uint16_t units) {
  if (units == 0) return;
  t.m.sleep_units(units);
}

void sound_tone(Tal& t, uint16_t frequency, uint16_t duration) {
  if (frequency != 0) {
    auto divisor = static_cast<uint16_t>(kTimerClock / frequency);
    t.m.port_out(pc::kPortTimerMode, kTimer2SquareWave);
    t.m.port_out(pc::kPortTimer2, static_cast<uint8_t>(divisor & 0xFF));
    t.m.port_out(pc::kPortTimer2, static_cast<uint8_t>(divisor >> 8));
    uint8_t gate = t.m.port_in(pc::kPortSpeaker);
    t.m.port_out(pc::kPortSpeaker, gate | kSpeakerGate | kSpeakerData);
  }
  delay(t, duration);
  // Only the timer gate is cleared; the speaker data bit stays set.
  uint8_t gate = t.m.port_in(pc::kPortSpeaker);
  t.m.port_out(pc::kPortSpeaker, gate & static_cast<uint8_t>(~kSpeakerGate));
}

void error_tone(Tal& t) {
  if (enabled(t, kToneError)) sound_tone(t, 494, 50);
}

void acknowledge_tone(Tal& t) {
  if (!enabled(t, kToneAcknowledge)) return;
  sound_tone(t, 784, 35);
  delay(t, 25);
  sound_tone(t, 784, 35);
}

void not_found_tone(Tal& t) {
  if (!enabled(t, kToneError)) return;
  sound_tone(t, 784, 90);
  delay(t, 30);
  sound_tone(t, 784, 90);
  delay(t, 30);
  sound_tone(t, 784, 90);
}

void click(Tal& t) {
  if (enabled(t, kToneAcknowledge | kToneError)) sound_tone(t, 1175, 9);
}

}  // namespace tal
