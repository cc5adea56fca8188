#include "sound/sound.h"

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

bool enabled(uint8_t tone_setting, uint8_t bits) {
  return (tone_setting & bits) != 0;
}

}  // namespace

void calibrate_delay(SoundState& s) {
  s.calibration = kNominalCalibration;
}

void delay(SoundPorts& m, uint16_t units) {
  if (units == 0) return;
  m.sleep_units(units);
}

void sound_pause(SoundPorts& m, uint16_t units) {
  if (units == 0) return;
  m.speaker_hold(units);
}

void sound_tone(SoundPorts& m, uint16_t frequency, uint16_t duration) {
  if (frequency != 0) {
    auto divisor = static_cast<uint16_t>(kTimerClock / frequency);
    m.port_out(kPortTimerControl, kTimer2SquareWave);
    m.port_out(kPortTimer2Data, static_cast<uint8_t>(divisor & 0xFF));
    m.port_out(kPortTimer2Data, static_cast<uint8_t>(divisor >> 8));
    uint8_t gate = m.port_in(kPortSpeakerGate);
    m.port_out(kPortSpeakerGate, gate | kSpeakerGate | kSpeakerData);
  }
  sound_pause(m, duration);
  // Only the timer gate is cleared; the speaker data bit stays set.
  uint8_t gate = m.port_in(kPortSpeakerGate);
  m.port_out(kPortSpeakerGate, gate & static_cast<uint8_t>(~kSpeakerGate));
}

bool error_tones_on(uint8_t tone_setting) {
  return enabled(tone_setting, kToneError);
}

void error_tone(SoundPorts& m, uint8_t tone_setting) {
  if (enabled(tone_setting, kToneError)) sound_tone(m, 494, 50);
}

void acknowledge_tone(SoundPorts& m, uint8_t tone_setting) {
  if (!enabled(tone_setting, kToneAcknowledge)) return;
  sound_tone(m, 784, 35);
  sound_pause(m, 25);
  sound_tone(m, 784, 35);
}

void not_found_tone(SoundPorts& m, uint8_t tone_setting) {
  if (!enabled(tone_setting, kToneError)) return;
  sound_tone(m, 784, 90);
  sound_pause(m, 30);
  sound_tone(m, 784, 90);
  sound_pause(m, 30);
  sound_tone(m, 784, 90);
}

void click(SoundPorts& m, uint8_t tone_setting) {
  if (enabled(tone_setting, kToneAcknowledge | kToneError)) sound_tone(m, 1175, 9);
}

}  // namespace tal
