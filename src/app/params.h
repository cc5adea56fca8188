// The parameter block: 80 bytes of settings, kept in the settings file
// behind the marker "{ZUN}". The stored copy is the block as read; the
// working copy is what the whole program reads and changes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/machine.h"

namespace tal {

struct Tal;

inline constexpr int kBlockSize = 80;
using ParameterBlock = std::array<uint8_t, kBlockSize>;

// The settings file: the marker, then the block.
inline constexpr std::string_view kSettingsMarker = "{ZUN}";
inline constexpr int kSettingsSize = 85;
static_assert(kSettingsMarker.size() + kBlockSize == kSettingsSize);

// Offsets inside the block.
enum Param : uint8_t {
  kParamCapacity = 33,  // 16 bits, little-endian
  kParamLargePrint = 35,
  kParamForeground = 38,
  kParamBackground = 39,
  kParamKeyCase = 40,      // /KC
  kParamTone = 41,         // /TC
  kParamDisplayMode = 42,  // /M1 /M2
  kParamCheckMoves = 43,   // /GP 0, /DP 1
  kParamYearDigits = 44,   // /Y2 /Y4
  kParamPaper = 45,        // /CF 0, /SS 1
  kParamMemo = 46,         // /XM 0, /IM 1
  kParamPageSize = 47,     // /PS
  kParamVN = 48,
  kParamHN = 49,
  kParamVY = 50,
  kParamHY = 51,
  kParamVP = 52,
  kParamHP = 53,
  kParamVA = 54,
  kParamHA = 55,
  kParamVD = 56,
  kParamHD = 57,
  kParamVM = 58,
  kParamHM = 59,
  kParamVX = 60,
};

ParameterBlock delivered_parameter_block();

struct ParamsState {
  ParameterBlock stored = delivered_parameter_block();
  ParameterBlock working = delivered_parameter_block();
  std::string settings_path;  // where the block lives; empty: from the environment
  bool settings_exists = false;
  // The file held the marker and a whole block. A file that exists without
  // them is never written.
  bool settings_has_marker = false;
  std::string settings_problem;  // why such a file is not used
};

inline uint8_t param(const Tal& t, Param p);
inline int8_t param_signed(const Tal& t, Param p);

// Why a block cannot be used: a value outside the range the command line
// allows for it (the record capacity 1 or more); empty when all are inside.
std::string value_out_of_range(const ParameterBlock& b);

void copy_parameter_block(Tal& t);
bool parse_parameters(Tal& t, std::string_view tail);
void show_parameter_display(Tal& t);

// A value read behind "/XX:": valid or not, and the position of its last digit.
struct ValueRead {
  bool ok = false;
  int value = 0;
  size_t last = 0;
};
ValueRead read_signed_value(std::string_view tail, size_t slash);
ValueRead read_unsigned_value(std::string_view tail, size_t slash);

// The screen's rows as text lines: 00h cells blank, trailing blanks and
// empty rows at the end dropped, each line ending with "\n".
std::string screen_text(const pc::ScreenBuffer& cells);

// Settings file: TAL_SETTINGS, else $XDG_CONFIG_HOME/tal/TAL.PAR, else
// ~/.config/tal/TAL.PAR; empty when there is no home to put it in.
std::string settings_file_path();
// Reads the stored copy from the settings file (delivered values when there
// is none or it is not usable).
void load_parameter_block(Tal& t);
// Writes the working copy back when it differs from the stored copy; a
// failure is queued in the deferred errors and returns false.
bool write_parameter_block(Tal& t);

}  // namespace tal
