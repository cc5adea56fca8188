#include "app/startup.h"

#include "app/tal.h"

namespace tal {

int program_entry(Tal&, const std::vector<std::string>&) { return 0; }

}  // namespace tal
