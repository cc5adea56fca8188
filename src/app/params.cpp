#include "app/params.h"

#include "app/tal.h"

namespace tal {

ParameterBlock delivered_parameter_block() {
  ParameterBlock b{};
  b[kParamCapacity] = 900 & 0xFF;
  b[kParamCapacity + 1] = 900 >> 8;
  b[kParamForeground] = 7;
  b[kParamBackground] = 1;
  b[kParamTone] = 3;
  b[kParamDisplayMode] = 1;
  b[kParamYearDigits] = 2;
  b[kParamMemo] = 1;
  b[kParamPageSize] = 58;
  const uint8_t layout[] = {3, 40, 2, 53, 2, 5, 0, 45, 2, 5, 4, 5, 4};
  for (int i = 0; i < 13; ++i) b[kParamVN + i] = layout[i];
  return b;
}

void copy_parameter_block(Tal& t) {
  t.params.working = t.params.stored;
}
bool parse_parameters(Tal&, std::string_view) {
  return true;
}
void show_parameter_display(Tal&) {}
void load_parameter_block(Tal&) {}
bool write_parameter_block(Tal&) {
  return true;
}

}  // namespace tal
