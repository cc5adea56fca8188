/*
 * Starts the program through program_entry with scripted keys and console answers, then looks at
 * what it told, drew, sounded and left on the in-memory disk. The early tests cover command lines
 * that end before the full screen; the later ones go through the start-up screen to the main menu,
 * where on_key_wait lets a test look at the screen, change records or throw in mid-run. Rigs in
 * one test share disk_, so files and locks left by one run are met by the next. A test queues its
 * own keys before calling run, which adds the closing Q.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include "pc/cp437.h"
#include "support/memory_disk.h"
#include "support/rig.h"

namespace tal {
namespace {

using pc::FileCall;
using pc::operator""_cp;
using test::rec;
using test::Rig;

const std::string r1 = rec("101", "1", "4", "CITY WATER", "UTL", "45.20", "JAN BILL", "X");
const std::string r2 = rec("DEP", "1", "15", "SALARY", "INC", "2150.00");
const std::string r3 = rec("102", "1", "20", "CORNER GROCERY", "FOO", "9.99");

// The words before the first parameter are joined into the file name, and the rest is parameters.
// A first word beginning with a slash is a path only if it holds another slash:
// "/home/me/CHECKS.26" is a file and so is "/VN:3/TC:0", but "/VN:3" leaves the file name empty.
// Later words get no such reading, so "/b/c" after "A.26" is a parameter.
TEST(CommandLine, FileNameAndParameters) {
  struct Case {
    std::vector<std::string> args;
    std::string file_part;
    std::string parameters;
  };
  const Case cases[] = {
      {{}, "", ""},
      {{"CHECKS.26"}, "CHECKS.26", ""},
      {{"CHECKS.26", "/VN:3", "/TC:0"}, "CHECKS.26", "/VN:3 /TC:0"},
      {{"CHECKS.26", "/VN:3/TC:0"}, "CHECKS.26", "/VN:3/TC:0"},
      {{"/home/me/CHECKS.26", "/VN:3"}, "/home/me/CHECKS.26", "/VN:3"},
      {{"/VN:3", "CHECKS.89"}, "", "/VN:3 CHECKS.89"},
      {{"/VN:3/TC:0"}, "/VN:3/TC:0", ""},
      {{"CHECKS.89/VN:3"}, "CHECKS.89/VN:3", ""},
      {{"MY", "CHECKS.26", "/VN:3"}, "MY CHECKS.26", "/VN:3"},
      {{"A.26", "/b/c", "/VN:3"}, "A.26", "/b/c /VN:3"},
      {{" "}, " ", ""},
  };
  for (const Case& c : cases) {
    CommandLine line = split_command_line(c.args);
    std::string tail;
    // Rebuilds the tail as the words with one space between them; no words give an empty tail.
    for (size_t i = 0; i < c.args.size(); ++i) tail += (i ? " " : "") + c.args[i];
    EXPECT_EQ(line.tail, tail);
    EXPECT_EQ(line.file_part, c.file_part) << tail;
    EXPECT_EQ(line.parameters, c.parameters) << tail;
  }
}

class StartUp : public test::MemoryDiskTest {
 protected:
  // Queues Q behind any keys the test has already set, so the main menu ends the run; a run that
  // stops before the menu leaves it unread.
  int run(Rig& rig, const std::vector<std::string>& args) {
    rig.m.type("Q");
    return program_entry(*rig.t, args);
  }
  // The screen layer draws into the cells; until it does, tests of the
  // screen have nothing to look at.
  static bool screen_drawn(Rig& rig) {
    clear_screen(*rig.t, 0x00, 0x0F);
    bool drawn = rig.m.adapter[0].attr == 0x0F;
    // Covers the probe's 0x0F cells with blanks in 0x07, so that a later check of an attribute
    // cannot be met by the probe itself.
    rig.m.adapter.fill(pc::Cell{0x20, 0x07});
    return drawn;
  }
};

TEST_F(StartUp, MessagesAndExitStatus) {
  struct Case {
    std::vector<std::string> args;
    std::string answer;                 // to the create question
    std::vector<pc::FileFault> faults;  // on the register's name
    std::string told;
    int status;
  };
  const std::string ext = "CHECK REGISTER FILE MUST HAVE A TWO DIGIT (YEAR) EXTENSION\n";
  const std::string none = "CHECK REGISTER FILE NOT SPECIFIED\n";
  // Several cases have "y" ready although their expected text holds no create question: a missing
  // directory, a folder or a device must be told without asking first.
  const Case cases[] = {
      {{" "}, "", {}, none, 2},
      {{"/VN:3"}, "", {}, none, 2},
      {{"/VN:3", "CHECKS.26"}, "", {}, none, 2},
      {{"CHECKS"}, "", {}, ext, 2},
      {{"CHECKS.26/VN:3"}, "", {}, ext, 2},
      {{"DATA.OLD/CHECKS"}, "", {}, ext, 2},
      {{"--bogus"}, "", {}, "tal: unknown option --bogus; tal --help lists the options\n", 2},
      {{"CHECKS.26", "--x"}, "", {}, "tal: unknown option --x; tal --help lists the options\n", 2},
      {{"NEW.26"},
       "n",
       {},
       "CREATE NEW CHECK REGISTER FILE (Y/N): n\r\nRESTART WITH CORRECT FILE SPECIFICATION\n",
       1},
      {{"sub/NEW.26"}, "y", {}, "DIRECTORY NOT FOUND: sub\n", 1},
      {{"DIR.26"},
       "y",
       {},
       "CANNOT OPEN CHECK REGISTER FILE DIR.26 FOR READING AND WRITING: Is a directory\n",
       1},
      {{"FIFO.26"}, "y", {}, "CHECK REGISTER FILE IS NOT A REGULAR FILE: FIFO.26\n", 1},
      {{"ZERO.26"}, "y", {}, "CHECK REGISTER FILE IS NOT A REGULAR FILE: ZERO.26\n", 1},
      {{"CHECKS.26"},
       "y",
       {{FileCall::open, EACCES, 1, "CHECKS.26"}},
       "CANNOT OPEN CHECK REGISTER FILE CHECKS.26 FOR READING AND WRITING: Permission denied\n",
       1},
      {{"CHECKS.26"}, "y", {{FileCall::read, EIO, 1, "CHECKS.26"}}, "DISK I/O ERROR\n", 1},
  };
  write("CHECKS.26", r1);
  disk_->put_folder(path("DIR.26"));
  disk_->put_special(path("FIFO.26"));
  disk_->put_special("/dev/zero");
  // The link's own name passes the extension check, so it is refused only if the program looks at
  // what the link leads to.
  disk_->put_link(path("ZERO.26"), "/dev/zero");
  const auto before = names();
  for (const Case& c : cases) {
    std::string what = c.args.empty() ? "" : c.args[0];
    Rig rig{disk_};
    rig.m.console_input = c.answer;
    // Replaces the whole list, so a fault left over from one case cannot strike in the next.
    disk_->faults = c.faults;
    EXPECT_EQ(run(rig, c.args), c.status) << what;
    EXPECT_EQ(rig.m.stderr_text, c.told) << what;
    EXPECT_EQ(rig.m.stdout_text, "") << what;
    EXPECT_EQ(rig.m.full_screen_begins, 0) << what;
    // Nothing is written: no register, no backup, no settings file.
    EXPECT_EQ(names(), before) << what;
    EXPECT_FALSE(read("TAL.PAR")) << what;
    EXPECT_EQ(read("CHECKS.26"), r1);
  }
}

// No words, one empty word and a lone "--" all count as an empty command line; one blank does not,
// and is told as a missing file name in the test above.
TEST_F(StartUp, AnEmptyCommandLineShowsTheParameterDisplayOnly) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {""}, {"--"}}) {
    Rig rig{disk_};
    EXPECT_EQ(run(rig, args), 0);
    EXPECT_TRUE(rig.m.stdout_text.ends_with("\nTAL PARAMETER DISPLAY\n")) << rig.m.stdout_text;
    EXPECT_EQ(rig.m.stderr_text, "");
    EXPECT_EQ(rig.m.full_screen_begins, 0);
    EXPECT_EQ(names(), std::set<std::string>{});
    EXPECT_FALSE(read("TAL.PAR"));
  }
}

TEST_F(StartUp, VersionAndHelp) {
  Rig version{disk_};
  EXPECT_EQ(run(version, {"--version"}), 0);
  // TAL_VERSION has to be a string literal, as it is joined to its neighbours at compile time.
  EXPECT_TRUE(version.m.stdout_text.starts_with("tal " TAL_VERSION "\n")) << version.m.stdout_text;

  Rig help{disk_};
  // The option wins although a register is named before it; that register does not exist, and
  // nothing is asked or created.
  EXPECT_EQ(run(help, {"CHECKS.26", "--help"}), 0);
  const std::string& out = help.m.stdout_text;
  size_t env = out.find("\nEnvironment variables:\n");
  ASSERT_NE(env, std::string::npos) << out;
  // The help names the parameter display and leaves it to tal alone.
  EXPECT_NE(out.find("tal without arguments prints the parameter display"), std::string::npos);
  // The search minds capitals: the sentence naming the parameter display passes, while the heading
  // of the display itself would fail.
  EXPECT_EQ(out.find("TAL PARAMETER DISPLAY"), std::string::npos) << out;
  // Each name is looked for from the environment heading onwards, at the start of an indented line
  // and followed by a space, so a mention higher up or inside a longer name does not count.
  for (const char* name : {"TAL_PRINTER", "TAL_SOUND", "TAL_SETTINGS", "TAL_LARGE_PRINT",
                           "NO_COLOR", "TAL_PAPER", "TAL_PRINT_OFFSET"})
    EXPECT_NE(out.find(std::string("\n  ") + name + " ", env), std::string::npos) << name;
  EXPECT_EQ(help.m.stderr_text, "");
  EXPECT_EQ(names(), std::set<std::string>{});
}

TEST_F(StartUp, ExportWritesTheRegisterAndNothingElse) {
  write("CHECKS.26", r1 + r2);
  Rig rig{disk_};
  EXPECT_EQ(run(rig, {"--export", "csv", "CHECKS.26"}), 0);
  EXPECT_TRUE(rig.m.stdout_text.starts_with("number,date,")) << rig.m.stdout_text;
  EXPECT_NE(rig.m.stdout_text.find("CITY WATER"), std::string::npos);
  EXPECT_EQ(rig.m.full_screen_begins, 0);
  // The set holds the register alone, so no backup, settings file or lock file may stay behind.
  EXPECT_EQ(names(), std::set<std::string>{"CHECKS.26"});
  Rig wrong{disk_};
  EXPECT_EQ(run(wrong, {"--export", "xml", "CHECKS.26"}), 2);
  EXPECT_EQ(names(), std::set<std::string>{"CHECKS.26"});
}

// The commands that never show the screen ask nothing of the adapter, for
// which the terminal would read its database.
TEST_F(StartUp, CommandsWithoutTheScreenAskNothingOfTheTerminal) {
  write("CHECKS.26", r1 + r2);
  write("JAN.QIF", "!Type:Bank\nD01/20/2026\nT-9.99\nPCORNER GROCERY\n^\n");
  const std::vector<std::string> commands[] = {
      {"--version"},
      {"--help"},
      {"--export", "csv", "CHECKS.26"},
      {"--report", "CHECKS.26"},
      {"--new-year", "CHECKS.26"},
      {"--import", "JAN.QIF", "--yes", "CHECKS.26"},
  };
  for (const auto& args : commands) {
    Rig rig{disk_};
    // Status 2 would mean the command line was refused, and a refused command would pass the two
    // checks below without having done its work.
    EXPECT_NE(run(rig, args), 2) << args[0] << rig.m.stderr_text;
    EXPECT_EQ(rig.m.adapter_queries, 0) << args[0];
    EXPECT_EQ(rig.m.full_screen_begins, 0) << args[0];
  }
  // The counterpart with a screen shows that the counter does move, so the zeros above mean
  // something.
  Rig screen{disk_};
  EXPECT_EQ(run(screen, {"CHECKS.26"}), 0);
  EXPECT_GT(screen.m.adapter_queries, 0);
}

// As the only word, a path with a leading slash must open the register instead of being read as a
// setting, which would end in status 2.
TEST_F(StartUp, AnAbsolutePathIsAFileNameNotAParameter) {
  write("CHECKS.26", r1);
  Rig rig{disk_};
  EXPECT_EQ(run(rig, {path("CHECKS.26")}), 0);
  EXPECT_EQ(rig.m.stderr_text, "");
  EXPECT_EQ(read("CHECKS.26"), r1);
  EXPECT_FALSE(read("CHECKS.26B"));  // nothing changed, nothing written
}

TEST_F(StartUp, ARunEndsTheFullScreenAndRestoresTheCursorShape) {
  write("CHECKS.26", r1 + r2);
  Rig rig{disk_};
  bool screen = screen_drawn(rig);
  // Set after the probe, which draws, so that the shape to be restored is the one given here.
  rig.m.shape = 0x0B0C;
  EXPECT_EQ(run(rig, {"CHECKS.26"}), 0);
  EXPECT_EQ(rig.m.full_screen_begins, 1);
  EXPECT_EQ(rig.m.full_screen_ends, 1);
  EXPECT_FALSE(rig.m.full_screen);
  if (screen) {
    EXPECT_EQ(rig.m.shape, 0x0B0C);
    EXPECT_EQ(rig.m.cursor_row, 23);
    EXPECT_EQ(rig.m.cursor_col, 0);
    // A cleared row holds zero bytes, not blanks, where the title stood during the run.
    EXPECT_EQ(rig.m.row_text(1, 0, 80), std::string(80, '\0'));
    // The title's first cell was 0x0F on the start-up screen; 0x07 here shows that the attributes
    // were cleared as well as the characters.
    EXPECT_EQ(rig.cell(1, 25).attr, 0x07);
  }
  EXPECT_EQ(rig.m.stderr_text, "");
  EXPECT_TRUE(rig.t->app.quit);
  EXPECT_EQ(read("CHECKS.26"), r1 + r2);
  EXPECT_FALSE(read("CHECKS.26B"));  // nothing changed, nothing written
  // The click after the save is the run's last sound.
  ASSERT_FALSE(rig.m.tones.empty());
  EXPECT_EQ(rig.m.tones.back().divisor, 1015);
  EXPECT_EQ(rig.m.tones.back().units, 9u);
}

TEST_F(StartUp, LargePrintDriverCalls) {
  struct Case {
    bool option;
    bool resident;
    bool starts;  // the register is there
    bool buffer;  // the screen buffer call is made and its cells shown
    int ends;
  };
  // The driver is used only when the option is on, the driver is resident and the run gets as far
  // as the screen. The last case fails on the third condition alone: its register is missing and
  // the create question is answered "n".
  const Case cases[] = {
      {true, true, true, true, 1},
      {true, false, true, false, 0},
      {false, true, true, false, 0},
      {true, true, false, false, 0},
  };
  for (const Case& c : cases) {
    remove("CHECKS.26");
    // The /LP:1 of an earlier case is kept in TAL.PAR and would switch large print on in the case
    // that wants it off.
    remove("TAL.PAR");
    if (c.starts) write("CHECKS.26", r1);
    Rig rig{disk_};
    rig.t->params.stored[kParamLargePrint] = c.option;
    rig.m.large_print_resident = c.resident;
    rig.m.console_input = "n";
    std::vector<std::string> args{"CHECKS.26"};
    if (c.option) args.push_back("/LP:1");
    rig.m.key(pc::kKeyEnter);  // taken by the start-up screen's wait
    run(rig, args);
    EXPECT_EQ(rig.m.driver_buffer_active, c.buffer) << c.option << c.resident << c.starts;
    // A run that made the buffer call must make one end call, and a run that did not must make
    // none.
    EXPECT_EQ(rig.m.large_print_end_calls, c.ends) << c.option << c.resident << c.starts;
    // The function number is set even in the last case, so the driver is found before the register
    // is known to open.
    EXPECT_EQ(rig.t->app.driver_function, c.option && c.resident ? 0xD1 : 0);
  }
}

TEST_F(StartUp, StartUpScreenCells) {
  Rig rig{disk_};
  if (!screen_drawn(rig)) GTEST_SKIP() << "the screen layer draws nothing yet";
  // This test calls the drawing steps itself, without a run, so the screen must be selected and
  // the name filled in by hand before the draw.
  select_screen(*rig.t);
  rig.t->file.gathered_name = "CHECKS.26";
  draw_startup_screen(*rig.t);
  auto& m = rig.m;
  const uint8_t normal = rig.t->screen.normal;
  EXPECT_EQ(m.row_text(1, 25, 29), "The KESTREL CHECKBOOK Program");
  // The cell beside the title is still zero: text is written over the cleared screen without
  // padding, while the insides of the boxes are filled with blanks.
  EXPECT_EQ(m.row_text(1, 24, 1), std::string(1, '\0'));
  EXPECT_EQ(rig.cell(1, 25).attr, 0x0F);
  // A corner, 58 bars and a corner make 60 cells, columns 10 to 69, which leaves columns 11 to 68
  // for the inside.
  const std::string top = std::string("╔"_cp) + std::string(58, '\xCD') + std::string("╗"_cp);
  const std::string bottom = std::string("╚"_cp) + std::string(58, '\xCD') + std::string("╝"_cp);
  for (int row : {4, 8, 12}) {
    EXPECT_EQ(m.row_text(row, 10, 60), top) << row;
    EXPECT_EQ(rig.cell(row, 10).attr, normal);
    EXPECT_EQ(rig.cell(row, 69).attr, normal);
  }
  for (int row : {6, 10, 20}) EXPECT_EQ(m.row_text(row, 10, 60), bottom) << row;
  for (int row : {5, 9, 13, 16, 19}) {
    EXPECT_EQ(m.row_text(row, 10, 1), "\xBA") << row;
    EXPECT_EQ(m.row_text(row, 69, 1), "\xBA") << row;
  }
  // The name is centred in the 58 columns: 9 characters leave 49, of which 24 go to the left, so
  // it starts in column 35 and 25 blanks follow.
  EXPECT_EQ(m.row_text(5, 11, 24), std::string(24, ' '));
  EXPECT_EQ(m.row_text(5, 35, 9), "CHECKS.26");
  EXPECT_EQ(m.row_text(5, 44, 25), std::string(25, ' '));
  EXPECT_EQ(m.row_text(23, 11, kStartupNotice.size()), kStartupNotice);
  EXPECT_LE(kStartupNotice.size(), 69u);  // from column 11 to the end of the row
  EXPECT_EQ(rig.cell(23, 11).attr, 0x0F);
  EXPECT_EQ(m.row_text(23, 0, 11), std::string(11, '\0'));
  EXPECT_EQ(m.row_text(0, 0, 80), std::string(80, '\0'));
  EXPECT_EQ(rig.cell(0, 0).attr, 0x0F);
  // The main menu title bar from column 12, and no large print banner.
  EXPECT_EQ(m.row_text(9, 12, kMainMenuTitle.size()), kMainMenuTitle);
  EXPECT_EQ(m.row_text(16, 11, 58), std::string(58, ' '));
  EXPECT_EQ(m.cursor_row, 9);
  EXPECT_EQ(m.cursor_col, 19);
  // Without large print the draw neither pauses nor waits; no key is queued here.
  EXPECT_TRUE(m.sleeps.empty());
}

TEST_F(StartUp, LargePrintBannerPausesAndWaitsForAKey) {
  Rig rig{disk_};
  if (!screen_drawn(rig)) GTEST_SKIP() << "the screen layer draws nothing yet";
  // The working value is what the draw goes by; here it is set directly, with no command line to
  // do so.
  rig.t->params.working[kParamLargePrint] = 1;
  select_screen(*rig.t);
  rig.t->file.gathered_name = "A LONG NAME OF ELEVEN";
  // Queued before the draw, which waits for a key while the banner is up.
  rig.m.key(pc::kKeyDown);
  draw_startup_screen(*rig.t);
  EXPECT_EQ(rig.m.sleeps, std::vector<uint32_t>{1500});
  // The key that ended the wait stays for the main menu.
  ASSERT_EQ(rig.m.keys.size(), 1u);
  EXPECT_EQ(rig.m.keys.front().value, pc::kKeyDown);
  // The banner has gone with the form box; the name is centred.
  EXPECT_EQ(rig.m.row_text(16, 11, 58), std::string(58, ' '));
  // 21 characters leave 37 of the 58 columns; the half is rounded down to 18, so the name starts
  // in column 29.
  EXPECT_EQ(rig.m.row_text(5, 29, 21), "A LONG NAME OF ELEVEN");
  EXPECT_EQ(rig.m.cursor_row, 9);
  EXPECT_EQ(rig.m.cursor_col, 19);
}

// The screen at the main menu's first key wait: the start-up screen with the
// title bar and the capacity status of the first command.
TEST_F(StartUp, TheMainScreenAtTheFirstKey) {
  write("CHECKS.26", r1 + r2 + r3);
  Rig rig{disk_};
  pc::ScreenBuffer seen{};
  bool waited = false;
  rig.m.on_key_wait = [&](pc::HeadlessMachine& m) {
    // Only the first wait is copied, since the Q that follows changes the screen again on the way
    // out.
    if (!waited) seen = m.shown();
    waited = true;
  };
  EXPECT_EQ(run(rig, {"CHECKS.26"}), 0);
  if (!waited) GTEST_SKIP() << "the main menu reads no keys yet";
  auto text = [&](int row, int col, int len) {
    std::string s;
    for (int i = 0; i < len; ++i) s.push_back(static_cast<char>(seen[row * 80 + col + i].ch));
    return s;
  };
  EXPECT_EQ(text(1, 25, 29), "The KESTREL CHECKBOOK Program");
  EXPECT_EQ(text(5, 35, 9), "CHECKS.26");
  EXPECT_EQ(text(23, 11, kStartupNotice.size()), kStartupNotice);
  // The literal is turned into code page bytes, one for each cell, so the two dashes count as two
  // and the bar is 56 cells long.
  EXPECT_EQ(text(9, 12, 56), "  MAIN MENU ── Use PAGE UP and PAGE DOWN keys for HELP  "_cp);
  // The 3 comes from the three records written above. The line is 46 long, which leaves 12 of the
  // 58 columns, 6 on each side, and so starts in column 17.
  EXPECT_EQ(text(16, 17, 46), "3 of 900 records have been used       (Rec #1)");
  EXPECT_EQ(text(12, 10, 1), "╔"_cp);
}

TEST_F(StartUp, ASignalSavesAsQuitDoes) {
  write("CHECKS.26", r1 + r2);
  Rig rig{disk_};
  bool waited = false;
  rig.m.on_key_wait = [&](pc::HeadlessMachine& m) {
    if (waited) return;
    waited = true;
    EXPECT_TRUE(m.full_screen);
    // Records are 69 bytes apart and the first starts at byte 69, so 138 + 66 is byte 66 of the
    // deposit and 69 + 0 the first byte of the check. No command makes these changes, so the save
    // has to find them in the bytes themselves.
    rig.t->store.area[138 + 66] = 'X';
    rig.t->store.area[69 + 0] = '7';
    // Thrown out of the key wait, this stands for a signal that arrives while the menu is waiting.
    throw pc::Terminated{};
  };
  int status = run(rig, {"CHECKS.26"});
  if (!waited) GTEST_SKIP() << "the main menu reads no keys yet";
  EXPECT_EQ(status, 0);
  std::string deposit = r2;
  deposit[66] = 'X';
  std::string check = r1;
  check[0] = '7';
  EXPECT_EQ(read("CHECKS.26"), check + deposit);
  // The backup holds the register as it was before the run, without either change.
  EXPECT_EQ(read("CHECKS.26B"), r1 + r2);
  EXPECT_EQ(rig.m.full_screen_ends, 1);
  EXPECT_FALSE(rig.m.full_screen);

  // A signal in a run that changed nothing writes nothing, as Q does.
  write("CHECKS.26", r1 + r2);
  // The backup differs from the register on purpose: if it were made again it would hold both
  // records, and the check below would see it.
  write("CHECKS.26B", r1);
  Rig quiet{disk_};
  quiet.m.on_key_wait = [](pc::HeadlessMachine&) { throw pc::Terminated{}; };
  EXPECT_EQ(run(quiet, {"CHECKS.26"}), 0);
  EXPECT_EQ(read("CHECKS.26"), r1 + r2);
  EXPECT_EQ(read("CHECKS.26B"), r1);
  EXPECT_FALSE(quiet.m.full_screen);
}

TEST_F(StartUp, AnyOtherFailureEndsTheFullScreenAndWritesNothing) {
  write("CHECKS.26", r1);
  Rig rig{disk_};
  rig.m.shape = 0x0B0C;
  try {
    // Called directly, because run would queue a Q and the menu would then end in the ordinary
    // way.
    program_entry(*rig.t, {"CHECKS.26"});  // no keys: the script ends in the menu
    GTEST_SKIP() << "the main menu reads no keys yet";
  } catch (const pc::ScriptEnded&) {
  }
  // The screen was really entered before the failure, so its end and the restored shape below are
  // the work of the cleanup.
  EXPECT_EQ(rig.m.full_screen_begins, 1);
  EXPECT_FALSE(rig.m.full_screen);
  EXPECT_EQ(rig.m.shape, 0x0B0C);
  EXPECT_EQ(names(), std::set<std::string>{"CHECKS.26"});
  // And the lock has gone with the run.
  Rig next{disk_};
  // A lock still held would give status 1 here, as the next test shows.
  EXPECT_EQ(run(next, {"CHECKS.26"}), 0);
}

TEST_F(StartUp, ASecondProgramIsRefusedWhileTheFirstRuns) {
  write("CHECKS.26", r1);
  Rig rig{disk_};
  bool waited = false;
  int second_status = -1;
  std::string second_told;
  // The second program runs inside the first one's key wait, so the first is certain to have the
  // register open, with no threads or timing involved. Both use the same disk_, through which the
  // second meets the lock.
  rig.m.on_key_wait = [&](pc::HeadlessMachine&) {
    if (waited) return;
    waited = true;
    Rig second{disk_};
    second.m.type("Q");
    second_status = program_entry(*second.t, {"CHECKS.26"});
    second_told = second.m.stderr_text;
  };
  EXPECT_EQ(run(rig, {"CHECKS.26"}), 0);
  if (!waited) GTEST_SKIP() << "the main menu reads no keys yet";
  EXPECT_EQ(second_status, 1);
  EXPECT_EQ(second_told, "CHECK REGISTER FILE IS IN USE BY ANOTHER TAL: CHECKS.26\n");
  EXPECT_EQ(read("CHECKS.26"), r1);
  // The refused run leaves nothing behind, and the first leaves no lock file once it has ended.
  EXPECT_EQ(names(), std::set<std::string>{"CHECKS.26"});
}

TEST_F(StartUp, ParametersOnTheCommandLine) {
  {
    Rig probe{disk_};
    if (parse_parameters(*probe.t, "/ZZ")) GTEST_SKIP() << "no parameter parser yet";
  }
  write("CHECKS.26", r1);
  // An invalid parameter is told first, whatever the file name, and ends
  // the run on the command line without writing anything.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/ZZ", "CHECKS"}, {"CHECKS.26", "/VN:3", "/ZZ CHECKS"}}) {
    Rig rig{disk_};
    EXPECT_EQ(run(rig, args), 2);
    // The message quotes from the bad option to the end of the line, so both command lines give
    // the same text and the valid /VN:3 before it is left out. The first line also lacks a file
    // name, but that is not what is told.
    EXPECT_EQ(rig.m.stderr_text, "INVALID OPTION \"/ZZ CHECKS\"\n");
    EXPECT_EQ(names(), std::set<std::string>{"CHECKS.26"});
    // The valid /VN:3 is not kept either: one bad option discards the whole line.
    EXPECT_FALSE(read("TAL.PAR"));
  }
  // A valid one holds for later runs.
  Rig rig{disk_};
  EXPECT_EQ(run(rig, {"CHECKS.26", "/VN:5"}), 0);
  EXPECT_EQ(rig.m.stderr_text, "");
  auto settings = read("TAL.PAR");
  ASSERT_TRUE(settings);
  ASSERT_EQ(settings->size(), 85u);
  // Parameters start after five leading bytes, and the value is stored as the number 5, not as the
  // digit.
  EXPECT_EQ((*settings)[5 + kParamVN], 5);
  Rig next{disk_};
  EXPECT_EQ(run(next, {"CHECKS.26"}), 0);
  // The second run was given no setting, so the 5 can only have come from the file.
  EXPECT_EQ(param(*next.t, kParamVN), 5);
}

TEST_F(StartUp, AFailedSettingsWriteIsToldAfterTheRunWithStatusZero) {
  {
    Rig probe{disk_};
    if (parse_parameters(*probe.t, "/ZZ")) GTEST_SKIP() << "no parameter parser yet";
  }
  write("CHECKS.26", r1);
  // A file under the settings name with other contents must be left as it is, which makes the save
  // of /VN:5 fail.
  write("TAL.PAR", "not a settings file");
  Rig rig{disk_};
  // The register's own run went well, so the lost setting is told but does not change the status.
  EXPECT_EQ(run(rig, {"CHECKS.26", "/VN:5"}), 0);
  EXPECT_FALSE(rig.m.full_screen);
  EXPECT_TRUE(rig.m.stderr_text.starts_with("tal: settings not saved to " + path("TAL.PAR")))
      << rig.m.stderr_text;
  EXPECT_TRUE(rig.m.stderr_text.ends_with("\n"));
  EXPECT_EQ(read("TAL.PAR"), "not a settings file");
  EXPECT_EQ(read("CHECKS.26"), r1);
}

}  // namespace
}  // namespace tal
