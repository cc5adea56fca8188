#include "pc/headless.h"

#include <gtest/gtest.h>

#include "pc/cp437.h"
#include "pc/keymap.h"

using namespace tal::pc;

TEST(Headless, SpeakerPortsRecordATone) {
  HeadlessMachine m;
  m.port_out(kPortTimerMode, 0xB6);
  m.port_out(kPortTimer2, 2415 & 0xFF);
  m.port_out(kPortTimer2, 2415 >> 8);
  m.port_out(kPortSpeaker, m.port_in(kPortSpeaker) | 0x03);
  m.sleep_units(50);
  m.port_out(kPortSpeaker, m.port_in(kPortSpeaker) & ~0x01);
  ASSERT_EQ(m.tones.size(), 1u);
  EXPECT_EQ(m.tones[0].divisor, 2415);
  EXPECT_EQ(m.tones[0].frequency, 494);
  EXPECT_EQ(m.tones[0].units, 50u);
}

TEST(Headless, TypedKeysCarryScanCodesAndShift) {
  HeadlessMachine m;
  m.type("pP");
  EXPECT_EQ(m.read_key(), 0x1970);
  EXPECT_EQ(m.shift_state(), 0);
  EXPECT_EQ(m.read_key(), 0x1950);
  EXPECT_NE(m.shift_state(), 0);
  EXPECT_THROW(m.read_key(), ScriptEnded);
}

TEST(Cp437, LiteralConvertsFrameAndGuillemets) {
  constexpr auto s = "«Q» ─═╔"_cp;
  ASSERT_EQ(s.size(), 7u);
  EXPECT_EQ(static_cast<uint8_t>(s[0]), 0xAE);
  EXPECT_EQ(static_cast<uint8_t>(s[2]), 0xAF);
  EXPECT_EQ(static_cast<uint8_t>(s[4]), 0xC4);
  EXPECT_EQ(static_cast<uint8_t>(s[5]), 0xCD);
  EXPECT_EQ(static_cast<uint8_t>(s[6]), 0xC9);
  EXPECT_EQ(alt_key_for('1'), 0x7800);
  EXPECT_EQ(alt_key_for('0'), 0x8100);
  EXPECT_EQ(ctrl_key_for('e'), 0x1205);
}
