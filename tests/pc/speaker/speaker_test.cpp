#include "pc/speaker/speaker.h"

#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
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

// The square wave's runs added up: the lengths of the tones (levels other
// than 0) and of the silences between them, in samples.
std::vector<int> lengths(const std::vector<int16_t>& s) {
  std::vector<int> out;
  bool sounding = false;
  for (Run r : runs(s)) {
    bool on = r.level != 0;
    if (out.empty() || on != sounding) {
      out.push_back(0);
      sounding = on;
    }
    out.back() += r.length;
  }
  return out;
}

std::vector<int16_t> render(ToneRenderer& r, size_t samples) {
  std::vector<int16_t> s(samples);
  for (size_t i = 0; i < s.size(); i += 100)
    r.render(s.data() + i, static_cast<int>(std::min<size_t>(100, s.size() - i)));
  return s;
}

TEST(Speaker, RendererKeepsToneAndPauseLengths) {
  // 48,000 samples a second, 1,200 Hz: 40 samples a period. A tone of 10 ms,
  // a pause of 5 ms, a tone of 10 ms, all queued at once (the program does
  // not wait for them) and rendered in pieces as an audio thread asks.
  ToneRenderer r(48000);
  int64_t t0 = 1'000 * kMs;
  r.push({t0, 1200}, t0);
  r.push({t0 + 10 * kMs, 0}, t0);
  r.push({t0 + 15 * kMs, 1200}, t0);
  r.push({t0 + 25 * kMs, 0}, t0);
  EXPECT_EQ(r.left_ns(), 25 * kMs);
  auto s = render(r, 2400);
  for (const auto& run : runs(s)) {
    if (run.level != 0) {
      EXPECT_EQ(run.length, 20);  // half periods
    }
  }
  EXPECT_EQ(lengths(s), (std::vector<int>{480, 240, 480, 1200}));
  EXPECT_TRUE(r.idle());
}

TEST(Speaker, RendererStartsLateSoundsWholeAndANewSoundTakesOver) {
  ToneRenderer r(48000);
  int64_t t0 = 1'000 * kMs;
  // The device opened 100 ms after the tone was queued: the tone still
  // plays whole, from the first sample.
  r.push({t0, 1200}, t0);
  r.push({t0 + 10 * kMs, 0}, t0);
  r.restart(44100);
  r.restart(48000);
  auto s = render(r, 960);
  EXPECT_EQ(lengths(s), (std::vector<int>{480, 480}));
  // A tone of 10 ms cut 5 ms in by one of 5 ms: the new one starts at the
  // next sample.
  r.push({t0 + 100 * kMs, 1200}, t0 + 100 * kMs);
  r.push({t0 + 110 * kMs, 0}, t0 + 100 * kMs);
  auto first = render(r, 200);
  r.push({t0 + 105 * kMs, 600}, t0 + 105 * kMs, true);
  r.push({t0 + 110 * kMs, 0}, t0 + 105 * kMs);
  auto second = render(r, 800);
  EXPECT_EQ(runs(second)[0].length, 40);  // 600 Hz: half periods of 40 samples
  first.insert(first.end(), second.begin(), second.end());
  EXPECT_EQ(lengths(first), (std::vector<int>{200 + 240, 560}));
  EXPECT_TRUE(r.idle());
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

namespace {

int64_t clock_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Waits at most two seconds for the speaker's thread to bring `what` about.
bool comes_about(const std::function<bool()>& what) {
  for (int i = 0; i < 400 && !what(); ++i) usleep(5000);
  return what();
}

// A click as the sound patterns give it: the writes, and its length held.
void click(Speaker& s) {
  s.port_out(kPortTimerMode, 0xB6, clock_ns());
  s.port_out(kPortTimer2, 1015 & 0xFF, clock_ns());
  s.port_out(kPortTimer2, 1015 >> 8, clock_ns());
  s.port_out(kPortSpeaker, s.port_in(kPortSpeaker) | 0x03, clock_ns());
  s.hold(9, clock_ns());
  s.port_out(kPortSpeaker, s.port_in(kPortSpeaker) & ~0x01, clock_ns());
}

}  // namespace

TEST(Speaker, AudioDeviceOpensForAToneAndClosesAfterSilence) {
  // ALSA's null device stands in for a sound card.
  int bells = 0;
  Speaker s(
      SoundOutput::audio, [&] { ++bells; }, "null");
  // A pause alone opens nothing.
  s.hold(200, clock_ns());
  usleep(20000);
  EXPECT_FALSE(s.device_open());
  click(s);
  EXPECT_TRUE(comes_about([&] { return s.device_open(); }));
  // Closed again after half a second of silence; the next tone opens it.
  EXPECT_TRUE(comes_about([&] { return !s.device_open(); }));
  click(s);
  EXPECT_TRUE(comes_about([&] { return s.device_open(); }));
  // The end lets the tone finish and closes the device.
  click(s);
  s.finish();
  EXPECT_FALSE(s.device_open());
  EXPECT_EQ(bells, 0);
  EXPECT_EQ(s.output(), SoundOutput::audio);
}

TEST(Speaker, NothingSoundsWhileNotAudible) {
  Speaker s(
      SoundOutput::audio, [] {}, "null");
  s.set_audible(false);
  click(s);
  usleep(20000);
  EXPECT_FALSE(s.device_open());
  s.set_audible(true);
  click(s);
  EXPECT_TRUE(comes_about([&] { return s.device_open(); }));
  s.set_audible(false);  // the full screen ends: so does the sound
  EXPECT_FALSE(s.device_open());
}

TEST(Speaker, NoAudioDeviceFallsBackToTheBell) {
  int bells = 0;
  Speaker s(
      SoundOutput::audio, [&] { ++bells; }, "no-such-device");
  click(s);
  EXPECT_TRUE(comes_about([&] { return s.output() == SoundOutput::bell; }));
  click(s);
  EXPECT_EQ(bells, 1);
  EXPECT_FALSE(s.device_open());
}
