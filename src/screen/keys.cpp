#include "screen/keys.h"

#include "app/tal.h"

namespace tal {

const std::span<const HelpEntry> kMainMenuHelp{};
const std::string_view kMainMenuTitle{};
const std::string_view kEditingTitle{};
const std::string_view kSearchingTitle{};

uint16_t read_key(Tal& t) { return t.m.read_key(); }
void show_title_bar(Tal&, std::string_view, std::span<const HelpEntry>) {}

}  // namespace tal
