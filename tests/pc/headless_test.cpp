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

// The headless machine's files behave as a POSIX file system does where
// the program relies on it, and fail where a test says.
TEST(MemoryFiles, NamesLinksLocksAndPermissions) {
  MemoryFiles d;
  d.put("/work/A.26", "abc");
  d.put_link("/work/L.26", "A.26");
  std::string real;
  ASSERT_EQ(d.real_path("L.26", real), 0);
  EXPECT_EQ(real, "/work/A.26");
  ASSERT_EQ(d.real_path("/work/./x/../A.26", real), ENOENT);  // no folder x
  FileInfo link, file;
  ASSERT_EQ(d.info("L.26", link, false), 0);
  ASSERT_EQ(d.info("L.26", file), 0);
  EXPECT_EQ(link.kind, FileKind::link);
  EXPECT_EQ(file.kind, FileKind::regular);
  EXPECT_EQ(file.size, 3u);

  FileHandle a = -1, b = -1, c = -1;
  ASSERT_EQ(d.open("A.26", FileAccess::update, a), 0);
  ASSERT_EQ(d.open("L.26", FileAccess::read, b), 0);
  EXPECT_EQ(d.open("A.26", FileAccess::create_new, c), EEXIST);
  EXPECT_EQ(d.lock(a), 0);
  EXPECT_EQ(d.lock(b), EWOULDBLOCK);  // the same file through the link
  d.close(a);
  EXPECT_EQ(d.lock(b), 0);
  d.close(b);

  // A hard link keeps the file under both names; a rename replaces.
  ASSERT_EQ(d.link("A.26", "A.26B"), 0);
  d.put("/work/N.26", "new");
  ASSERT_EQ(d.rename("N.26", "A.26"), 0);
  EXPECT_EQ(d.get("A.26"), "new");
  EXPECT_EQ(d.get("A.26B"), "abc");
  EXPECT_EQ(d.names(), (std::set<std::string>{"A.26", "A.26B", "L.26"}));

  // Permissions: a read-only file, a folder that takes no new names.
  d.change_mode("/work/A.26", 0444);
  EXPECT_EQ(d.open("A.26", FileAccess::update, a), EACCES);
  d.put_folder("/work/ro", 0555);
  std::string temp = "/work/ro/.T.XXXXXX";
  EXPECT_EQ(d.create_temp(temp, a), EACCES);
  EXPECT_EQ(d.rename("A.26B", "ro/A.26B"), EACCES);
  EXPECT_EQ(d.open_count(), 0u);
}

TEST(MemoryFiles, FaultsAtTheNthCallAndAFullDisk) {
  MemoryFiles d;
  d.fail(FileCall::write, EIO, 2, "X", 2);  // the 2nd and 3rd write into a file named X
  d.capacity = 7;
  std::string temp = "/work/X.XXXXXX";
  FileHandle h = -1;
  ASSERT_EQ(d.create_temp(temp, h), 0);
  EXPECT_TRUE(temp.starts_with("/work/X.")) << temp;
  EXPECT_FALSE(temp.ends_with("XXXXXX"));
  d.put("/work/Y", "");
  FileHandle y = -1;
  ASSERT_EQ(d.open("/work/Y", FileAccess::update, y), 0);
  EXPECT_EQ(d.write(y, "12"), 0);  // not counted: another name
  const int expected[] = {0, EIO, EIO, 0, ENOSPC, ENOSPC};
  for (int want : expected) EXPECT_EQ(d.write(h, "ab"), want);
  // The disk holds 7 bytes: Y took 2 and the file 4, then one more went in.
  EXPECT_EQ(d.get(temp), "ababa");
  EXPECT_EQ(d.get("/work/Y"), "12");
  d.close(h);
  d.close(y);
}

// A new file only: the name holds nothing or the whole contents, and an
// existing file of that name is never replaced.
TEST(MemoryFiles, ANewFileNeverReplacesOneAndIsWholeOrNothing) {
  struct Case {
    const char* what;
    bool existing;     // a file of the name is there already
    int link_error;    // the link fails so (EPERM: no hard links here)
    FileCall failing;  // a call that fails with EIO (open: none does)
    int want;
    const char* left;  // the name's contents afterwards; "" for none
  };
  const Case cases[] = {
      {"a new name", false, 0, FileCall::open, 0, "new"},
      {"a name taken", true, 0, FileCall::open, EEXIST, "old"},
      {"no hard links", false, EPERM, FileCall::open, 0, "new"},
      {"no hard links, a name taken", true, EPERM, FileCall::open, EEXIST, "old"},
      {"a write that fails", false, 0, FileCall::write, EIO, ""},
  };
  for (const Case& c : cases) {
    MemoryFiles d;
    if (c.existing) d.put("/work/N", "old");
    if (c.link_error != 0) d.fail(FileCall::link, c.link_error);
    if (c.failing != FileCall::open) d.fail(c.failing, EIO);
    Replacement r;
    r.path = "/work/N";
    r.temp = "/work/.N.XXXXXX";
    r.keep_existing = true;
    r.prepare = [&d](FileHandle h) { return d.set_mode(h, 0600); };
    EXPECT_EQ(replace_file(d, r, "new"), c.want) << c.what;
    EXPECT_EQ(d.get("/work/N").value_or(""), c.left) << c.what;
    const std::set<std::string> names =
        *c.left ? std::set<std::string>{"N"} : std::set<std::string>{};
    EXPECT_EQ(d.names(), names) << c.what;  // no temporary file left
    EXPECT_EQ(d.open_count(), 0u) << c.what;
  }
}

TEST(MemoryFiles, TheAtomicReplaceLeavesTheOldFileOrTheNewOne) {
  struct Case {
    FileCall call;
    ReplaceStep step;
  };
  const Case cases[] = {{FileCall::create_temp, ReplaceStep::create_temp},
                        {FileCall::set_mode, ReplaceStep::prepare},
                        {FileCall::write, ReplaceStep::write},
                        {FileCall::sync, ReplaceStep::sync},
                        {FileCall::close, ReplaceStep::sync},
                        {FileCall::rename, ReplaceStep::rename},
                        {FileCall::sync_folder, ReplaceStep::sync_folder},
                        {FileCall::open, ReplaceStep::none}};
  for (const Case& c : cases) {
    MemoryFiles d;
    d.put("/work/F", "old", 0640);
    d.fail(c.call, EIO);
    Replacement r;
    r.path = "/work/F";
    r.temp = "/work/F.XXXXXX";
    r.prepare = [&d](FileHandle h) { return d.set_mode(h, 0640); };
    int err = replace_file(d, r, "new");
    int k = static_cast<int>(c.call);
    EXPECT_EQ(r.failed, c.step) << k;
    EXPECT_EQ(err, c.step == ReplaceStep::none ? 0 : EIO) << k;
    bool replaced = c.step == ReplaceStep::none || c.step == ReplaceStep::sync_folder;
    EXPECT_EQ(d.get("/work/F"), replaced ? "new" : "old") << k;
    EXPECT_EQ(d.names(), std::set<std::string>{"F"}) << k;
    FileInfo info;
    ASSERT_EQ(d.info("/work/F", info), 0);
    EXPECT_EQ(info.mode, 0640u) << k;
    EXPECT_EQ(d.open_count(), 0u) << k;
  }
}
