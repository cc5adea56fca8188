#include "pc/speaker/speaker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "pc/machine.h"

using namespace tal::pc;

namespace {

struct Run {
  int16_t level;
  int length;
};

// The rendered samples as runs of equal values.
std::vector<Run> runs(const std::vector<int16_t>& s) {
  std::vector<Run> r;
  for (int16_t v : s) {
    if (!r.empty() && r.back().level == v) {
      ++r.back().length;
    } else {
      r.push_back({v, 1});
    }
  }
  return r;
}

constexpr int64_t kMs = 1'000'000;

}  // namespace

TEST(Speaker, GateBitsAndDivisorGiveTheFrequency) {
  SpeakerPorts p;
  p.write(kPortTimerMode, 0xB6);
  EXPECT_FALSE(p.write(kPortTimer2, 2415 & 0xFF));
  EXPECT_FALSE(p.write(kPortTimer2, 2415 >> 8));
  EXPECT_EQ(p.frequency(), 0);
  EXPECT_FALSE(p.write(kPortSpeaker, 0x01));  // timer gate alone: silent
  EXPECT_TRUE(p.write(kPortSpeaker, 0x03));
  EXPECT_NEAR(p.frequency(), 494.07, 0.01);
  // A new divisor while sounding changes the pitch.
  p.write(kPortTimerMode, 0xB6);
  p.write(kPortTimer2, 1522 & 0xFF);
  EXPECT_TRUE(p.write(kPortTimer2, 1522 >> 8));
  EXPECT_NEAR(p.frequency(), 783.96, 0.01);
  // The tone ends by clearing bit 0 only; bit 1 stays.
  EXPECT_TRUE(p.write(kPortSpeaker, p.read(kPortSpeaker) & ~0x01));
  EXPECT_EQ(p.frequency(), 0);
  EXPECT_EQ(p.read(kPortSpeaker), 0x02);
  EXPECT_EQ(p.read(0x40), 0xFF);
}

TEST(Speaker, RendererKeepsToneAndPauseLengths) {
  // 48,000 samples a second, 1,200 Hz: 40 samples a period. A tone of 10 ms,
  // a pause of 5 ms, a tone of 10 ms, rendered 2 ms behind the clock and in
  // pieces as an audio thread asks for them.
  ToneRenderer r(48000, 2 * kMs);
  int64_t t0 = 1'000 * kMs;
  r.push({t0, 1200});
  r.push({t0 + 10 * kMs, 0});
  r.push({t0 + 15 * kMs, 1200});
  r.push({t0 + 25 * kMs, 0});
  std::vector<int16_t> s(2400);
  for (size_t i = 0; i < s.size(); i += 100) r.render(s.data() + i, 100);
  auto v = runs(s);
  // 2 ms of silence, 480 samples of square wave, 240 of silence, 480 more.
  ASSERT_GE(v.size(), 3u);
  EXPECT_EQ(v[0].level, 0);
  EXPECT_EQ(v[0].length, 96);
  int tone = 0, i = 1;
  for (; v[i].level != 0; ++i) {
    tone += v[i].length;
    EXPECT_EQ(v[i].length, 20) << i;  // half periods
  }
  EXPECT_EQ(tone, 480);
  EXPECT_EQ(v[i].length, 240);
  tone = 0;
  for (++i; v[i].level != 0; ++i) tone += v[i].length;
  EXPECT_EQ(tone, 480);
  EXPECT_TRUE(r.silent());
}

TEST(Speaker, SoundSettingChoosesTheOutput) {
  EXPECT_EQ(sound_output_for(nullptr), SoundOutput::audio);
  EXPECT_EQ(sound_output_for("audio"), SoundOutput::audio);
  EXPECT_EQ(sound_output_for("bell"), SoundOutput::bell);
  EXPECT_EQ(sound_output_for("off"), SoundOutput::off);
}

TEST(Speaker, BellSoundsAtTheStartOfEachTone) {
  for (SoundOutput out : {SoundOutput::bell, SoundOutput::off}) {
    int bells = 0;
    Speaker s(out, [&] { ++bells; });
    s.port_out(kPortTimerMode, 0xB6, 0);
    s.port_out(kPortTimer2, 1522 & 0xFF, 0);
    s.port_out(kPortTimer2, 1522 >> 8, 0);
    for (int tone = 0; tone < 2; ++tone) {
      s.port_out(kPortSpeaker, s.port_in(kPortSpeaker) | 0x03, 0);
      s.port_out(kPortSpeaker, s.port_in(kPortSpeaker) & ~0x01, 0);
    }
    EXPECT_EQ(bells, out == SoundOutput::bell ? 2 : 0);
    EXPECT_FALSE(s.device_open());
  }
}

TEST(Speaker, AudioDeviceOpensForAToneAndClosesAfterSilence) {
  // SDL's dummy driver stands in for a sound card.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  int bells = 0;
  Speaker s(SoundOutput::audio, [&] { ++bells; });
  EXPECT_FALSE(s.device_open());
  int64_t t = 5'000 * kMs;
  s.port_out(kPortTimerMode, 0xB6, t);
  s.port_out(kPortTimer2, 1015 & 0xFF, t);
  s.port_out(kPortTimer2, 1015 >> 8, t);
  s.port_out(kPortSpeaker, 0x03, t);
  ASSERT_TRUE(s.device_open());
  EXPECT_EQ(s.deadline_ns(), -1);  // sounding: stays open
  s.port_out(kPortSpeaker, 0x02, t + 10 * kMs);
  EXPECT_EQ(s.deadline_ns(), t + 510 * kMs);
  s.idle(t + 100 * kMs);
  EXPECT_TRUE(s.device_open());  // a pattern's next tone may follow
  s.port_out(kPortSpeaker, 0x03, t + 200 * kMs);
  s.port_out(kPortSpeaker, 0x02, t + 210 * kMs);
  s.idle(t + 710 * kMs);
  EXPECT_FALSE(s.device_open());
  EXPECT_EQ(s.deadline_ns(), -1);
  // The next tone opens it again.
  s.port_out(kPortSpeaker, 0x03, t + 2000 * kMs);
  EXPECT_TRUE(s.device_open());
  s.port_out(kPortSpeaker, 0x02, t + 2010 * kMs);
  EXPECT_EQ(bells, 0);
  unsetenv("SDL_AUDIODRIVER");
}

TEST(Speaker, NoAudioDeviceFallsBackToTheBell) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  int bells = 0;
  Speaker s(SoundOutput::audio, [&] { ++bells; });
  s.port_out(kPortTimerMode, 0xB6, 0);
  s.port_out(kPortTimer2, 1015 & 0xFF, 0);
  s.port_out(kPortTimer2, 1015 >> 8, 0);
  s.port_out(kPortSpeaker, 0x03, 0);
  s.port_out(kPortSpeaker, 0x02, 0);
  EXPECT_EQ(bells, 1);
  EXPECT_EQ(s.output(), SoundOutput::bell);
  unsetenv("SDL_AUDIODRIVER");
}
