/*
 * Runs the whole program through program_entry on a headless Rig over the in-memory disk, and
 * compares exit status, standard output and standard error with the text expected. The help text
 * is then held against its two sources: the kOptions table, row by row, and parse_parameters,
 * which is tried with two-character names until the settings it accepts are known. An option or
 * setting added in one place but not the other fails here.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/params.h"
#include "app/startup.h"
#include "support/memory_disk.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::Rig;

// Text without a newline comes back whole, since find then gives npos; empty text stays empty.
std::string first_line(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// A final newline adds no empty last line, but blank lines inside the text are kept and count
// towards the screen limit.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class Options : public test::MemoryDiskTest {};

TEST_F(Options, CommandLinesEndWithTheirStatusAndFirstLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    bool on_stdout;  // else on standard error
    std::string first;
  };
  const std::string usage = "Usage: tal [FILE [SETTING]...]";
  const std::string version = "tal " TAL_VERSION;
  const std::string ext = "CHECK REGISTER FILE MUST HAVE A TWO DIGIT (YEAR) EXTENSION";
  const Case cases[] = {
      {{"--help"}, 0, true, usage},
      {{"-h"}, 0, true, usage},
      {{"CHECKS.26", "-h", "/VN:3"}, 0, true, usage},
      {{"--version"}, 0, true, version},
      {{"-V"}, 0, true, version},
      {{"CHECKS.26", "--version"}, 0, true, version},
      {{"--bogus"}, 2, false, "tal: unknown option --bogus; tal --help lists the options"},
      {{"-x"}, 2, false, "tal: unknown option -x; tal --help lists the options"},
      {{"-hV"}, 2, false, "tal: unknown option -hV; tal --help lists the options"},
      {{"--help=1"}, 2, false, "tal: unknown option --help=1; tal --help lists the options"},
      {{"-v"}, 2, false, "tal: unknown option -v; tal --help lists the options"},
      {{"CHECKS.26", "-H"}, 2, false, "tal: unknown option -H; tal --help lists the options"},
      // Not options: after "--", a lone "-", and "-" before a digit.
      {{"--", "-h"}, 2, false, ext},
      {{"-"}, 2, false, ext},
      {{"-5"}, 2, false, ext},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& a : c.args) what += a + " ";
    Rig rig{disk_};
    EXPECT_EQ(program_entry(*rig.t, c.args), c.status) << what;
    const std::string& told = c.on_stdout ? rig.m.stdout_text : rig.m.stderr_text;
    const std::string& other = c.on_stdout ? rig.m.stderr_text : rig.m.stdout_text;
    EXPECT_EQ(first_line(told), c.first) << what;
    // The stream not chosen must stay empty, so an error prints no usage on standard output.
    EXPECT_EQ(other, "") << what;
    EXPECT_EQ(rig.m.full_screen_begins, 0) << what;
    EXPECT_EQ(names(), std::set<std::string>{}) << what;
  }
}

TEST_F(Options, VersionNamesTheLicence) {
  Rig rig{disk_};
  EXPECT_EQ(program_entry(*rig.t, {"-V"}), 0);
  EXPECT_EQ(rig.m.stdout_text, version_text());
  EXPECT_NE(rig.m.stdout_text.find("\nCopyright (c) 2026 the tal authors\n"), std::string::npos);
  EXPECT_NE(rig.m.stdout_text.find("MIT License"), std::string::npos);
}

TEST_F(Options, HelpListsEachWiredOptionOnce) {
  Rig rig{disk_};
  EXPECT_EQ(program_entry(*rig.t, {"--help"}), 0);
  const std::string& out = rig.m.stdout_text;
  ASSERT_EQ(out, options_help());
  std::vector<std::string> help = lines(options_help());
  for (const OptionRow& o : kOptions) {
    int found = 0;
    for (const std::string& l : help) {
      // Both leads are six columns wide for a two-character short name, so the long names line up.
      std::string lead = o.short_name.empty() ? "      " : "  " + std::string(o.short_name) + ", ";
      // The space after the name keeps a longer option that begins with the same letters from
      // being counted.
      if (l.starts_with(lead + std::string(o.name) + " ") && l.ends_with(o.meaning)) ++found;
    }
    EXPECT_EQ(found, o.wired ? 1 : 0) << o.name;
    // Compares addresses: the lookup must hand back this very row, so a name repeated further down
    // the table fails.
    EXPECT_EQ(find_option(o.name), &o);
    if (!o.short_name.empty()) {
      EXPECT_EQ(find_option(o.short_name), &o);
    }
    EXPECT_TRUE(is_option_word(o.name));
  }
  // Every line fits 80 columns, and would with every option listed.
  size_t widest = 0;
  for (const OptionRow& o : kOptions)
    widest = std::max(widest, o.name.size() + (o.operands.empty() ? 0 : o.operands.size() + 1));
  // Six columns of lead, the widest name with operands, and a gap of two: with a widest of 20, a
  // meaning may have 51 characters.
  for (const OptionRow& o : kOptions) EXPECT_LE(6 + widest + 2 + o.meaning.size(), 79u) << o.name;
  for (const std::string& l : lines(out)) EXPECT_LE(l.size(), 79u) << l;
  // One screenful or two: the usage, the options, the settings and the
  // environment, without the parameter display.
  EXPECT_LE(lines(out).size(), 60u) << out;
}

// The settings the help lists are exactly those the command line takes.
TEST_F(Options, HelpListsEverySettingTheCommandLineTakes) {
  std::set<std::string> listed;
  for (const std::string& l : lines(options_help())) {
    if (!l.starts_with("  /")) continue;
    std::istringstream words(l);
    // Stops at the first word without a slash, and keeps the two characters after it: "/VN:3"
    // gives VN.
    for (std::string w; words >> w && w.starts_with('/');) listed.insert(w.substr(1, 2));
  }
  std::set<std::string> taken;
  const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (char a : chars) {
    for (char b : chars) {
      std::string name{a, b};
      // Two values are tried because a setting may refuse one of them; the set counts a name once
      // even if it takes both.
      for (const char* value : {":1", ":10"}) {
        Rig rig{disk_};
        if (parse_parameters(*rig.t, "/" + name + value)) taken.insert(name);
      }
    }
  }
  EXPECT_EQ(listed, taken);
  // Fixes the number too, so a setting lost from both the help and the parser is noticed.
  EXPECT_EQ(taken.size(), 29u);
}

}  // namespace
}  // namespace tal
