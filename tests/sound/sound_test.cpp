#include "sound/sound.h"

#include <gtest/gtest.h>

#include "support/rig.h"

namespace tal {
namespace {

using test::Rig;

using Pattern = void (*)(SoundPorts&, uint8_t);

// What a pattern leaves behind: the tones, and every sleep request in order
// (tones' durations and the pauses between them).
struct Heard {
  std::vector<pc::Tone> tones;
  std::vector<uint32_t> sleeps;
};

Heard play(Pattern pattern, uint8_t tone_setting) {
  pc::HeadlessMachine m;
  MachineSound ports(m);
  pattern(ports, tone_setting);
  // The pattern's time is the speaker's: the program waited for nothing.
  EXPECT_EQ(m.now_us, 0u);
  EXPECT_TRUE(m.waits.empty());
  // Whatever sounded, the timer gate is clear at the end and no tone hangs.
  if (!m.tones.empty()) {
    EXPECT_EQ(m.port61 & 0x01, 0);
    EXPECT_EQ(m.port61 & 0x02, 0x02);
  }
  return {m.tones, m.sleeps};
}

pc::Tone tone(uint16_t divisor, uint32_t units) {
  pc::Tone t;
  t.divisor = divisor;
  t.units = units;
  return t;
}

TEST(Sound, PatternsFollowTheToneSetting) {
  const Heard silent{};
  const Heard error{{tone(2415, 50)}, {50}};
  const Heard ack{{tone(1522, 35), tone(1522, 35)}, {35, 25, 35}};
  const Heard not_found{{tone(1522, 90), tone(1522, 90), tone(1522, 90)}, {90, 30, 90, 30, 90}};
  const Heard clicked{{tone(1015, 9)}, {9}};
  struct Case {
    const char* name;
    Pattern pattern;
    Heard by_setting[4];
  };
  const Case cases[] = {
      {"error", error_tone, {silent, silent, error, error}},
      {"acknowledge", acknowledge_tone, {silent, ack, silent, ack}},
      {"not found", not_found_tone, {silent, silent, not_found, not_found}},
      {"click", click, {silent, clicked, clicked, clicked}},
  };
  for (const Case& c : cases) {
    for (uint8_t setting = 0; setting < 4; ++setting) {
      Heard h = play(c.pattern, setting);
      const Heard& want = c.by_setting[setting];
      EXPECT_EQ(h.tones, want.tones) << c.name << " with /TC:" << int(setting);
      EXPECT_EQ(h.sleeps, want.sleeps) << c.name << " with /TC:" << int(setting);
    }
  }
}

// The program tier's short forms hand the tones the parameter block's tone
// setting.
TEST(Sound, TheProgramsTonesFollowTheParameterBlock) {
  using ProgramPattern = void (*)(Tal&);
  struct Case {
    ProgramPattern program;
    Pattern model;
  };
  const Case cases[] = {{error_tone, error_tone},
                        {acknowledge_tone, acknowledge_tone},
                        {not_found_tone, not_found_tone},
                        {click, click}};
  for (const Case& c : cases) {
    for (uint8_t setting = 0; setting < 4; ++setting) {
      Rig rig;
      rig.t->params.working[kParamTone] = setting;
      c.program(*rig.t);
      const Heard want = play(c.model, setting);
      EXPECT_EQ(rig.m.tones, want.tones) << int(setting);
      EXPECT_EQ(rig.m.sleeps, want.sleeps) << int(setting);
    }
  }
}

TEST(Sound, ToneWritesTheTimerAndGatesByReadModifyWrite) {
  Rig rig;
  rig.m.port61 = 0x40;  // a bit that belongs to someone else
  sound_tone(rig.t->speaker, 494, 50);
  ASSERT_EQ(rig.m.tones.size(), 1u);
  EXPECT_EQ(rig.m.tones[0].divisor, 2415);
  EXPECT_EQ(rig.m.tones[0].units, 50u);
  EXPECT_EQ(rig.m.port61, 0x42);
}

TEST(Sound, FrequencyZeroIsASilentPause) {
  Rig rig;
  rig.m.port61 = 0x03;
  sound_tone(rig.t->speaker, 0, 200);
  EXPECT_TRUE(rig.m.tones.empty());
  EXPECT_EQ(rig.m.sleeps, (std::vector<uint32_t>{200}));
  EXPECT_EQ(rig.m.port61, 0x02);
}

TEST(Sound, DelaySleepsItsUnitsAndZeroDoesNothing) {
  Rig rig;
  calibrate_delay(rig.t->sound);
  EXPECT_EQ(rig.m.now_us, 0u);  // calibration does not wait for the clock
  delay(rig.t->speaker, 0);
  EXPECT_TRUE(rig.m.sleeps.empty());
  delay(rig.t->speaker, 1500);
  EXPECT_EQ(rig.m.sleeps, (std::vector<uint32_t>{1500}));
  EXPECT_NEAR(static_cast<double>(rig.m.now_us), 1.6479e6, 1e3);
}

}  // namespace
}  // namespace tal
