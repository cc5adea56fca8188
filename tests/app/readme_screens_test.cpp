// The README's pictures of the screens are what the program draws: the
// sample register's main screen on its second record, and its register list
// (F2), rows 0 to 23 as a UTF-8 terminal shows them, trailing blanks
// dropped. Each picture is the fenced block after a line
// "<!-- screen: NAME -->" in README.md.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "app/tal.h"
#include "pc/cp437.h"
#include "support/memory_disk.h"
#include "support/rig.h"

namespace tal {
namespace {

using test::Rig;

constexpr int kPictureRows = 24;  // row 24 is left out: it differs by terminal height

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Rows 0 to 23 of a screen, one line each, as the terminal shows them.
std::string picture(const pc::ScreenBuffer& cells) {
  std::string text;
  for (int r = 0; r < kPictureRows; ++r) {
    std::string line;
    for (int c = 0; c < pc::kCols; ++c)
      append_utf8(line, pc::kCp437ToUnicode[cells[r * pc::kCols + c].ch]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + '\n';
  }
  return text;
}

// The fenced block after "<!-- screen: NAME -->", or nothing.
std::optional<std::string> readme_picture(const std::string& readme, const std::string& name) {
  size_t at = readme.find("<!-- screen: " + name + " -->\n");
  if (at == std::string::npos) return std::nullopt;
  size_t open = readme.find("```", at);
  size_t body = readme.find('\n', open);
  size_t close = readme.find("\n```", body);
  if (open == std::string::npos || body == std::string::npos || close == std::string::npos)
    return std::nullopt;
  return readme.substr(body + 1, close - body);
}

class ReadmeScreens : public test::MemoryDiskTest {};

TEST_F(ReadmeScreens, AreTheSampleRegistersMainScreenAndList) {
  write("SAMPLE.26", file_text(std::string(TAL_SOURCE_DIR) + "/examples/SAMPLE.26"));
  Rig rig{disk_};
  std::map<std::string, std::string> drawn;
  int waits = 0;
  rig.m.on_key_wait = [&](pc::HeadlessMachine& m) {
    if (waits == 1) drawn["main"] = picture(m.shown());
    if (waits == 2) drawn["list"] = picture(m.shown());
    ++waits;
  };
  rig.m.key(pc::kKeyDown);  // the second record in the form
  rig.m.key(pc::kKeyF2);
  rig.m.key(pc::kKeyEscape);
  rig.m.type("q");
  ASSERT_EQ(program_entry(*rig.t, {"SAMPLE.26"}), 0) << rig.m.stderr_text;
  ASSERT_EQ(drawn.size(), 2u);

  const std::string readme = file_text(std::string(TAL_SOURCE_DIR) + "/README.md");
  for (const auto& [name, screen] : drawn) {
    std::optional<std::string> shown = readme_picture(readme, name);
    EXPECT_EQ(shown.value_or(""), screen)
        << "README.md's picture " << name << " should read:\n```text\n"
        << screen << "```";
  }
}

}  // namespace
}  // namespace tal
