// `tessarel invoke COMMAND [JSON|-]`: runs one host command from the command line.
#pragma once

namespace tessarel::host {

// argv holds COMMAND and the optional JSON argument; returns the exit status (0 result,
// 1 command failure, 2 usage error or unknown command).
int run_invoke(int argc, char** argv);

}  // namespace tessarel::host
