#include "editor/editor.h"

#include "app/tal.h"

namespace tal {

bool record_matches(const Tal&, int) { return false; }
std::optional<uint16_t> find_match(const Tal&, uint16_t) { return std::nullopt; }

}  // namespace tal
