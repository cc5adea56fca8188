// The exit statuses of tal, one home for every command, as the manual
// page's EXIT STATUS tells them.
#pragma once

namespace tal {

constexpr int kExitOk = 0;           // all went well
constexpr int kExitStopped = 1;      // anything else that stopped tal, a failed save too
constexpr int kExitCommandLine = 2;  // a wrong command line
constexpr int kExitLeft = 3;         // --import --yes left lines for the user
constexpr int kExitBelowBuffer = 4;  // --ahead: the balance falls below the buffer

}  // namespace tal
