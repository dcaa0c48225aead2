// The window application's command line (host/cli/command_line.hpp).
#pragma once

#include "cli/command_line.hpp"

namespace tessarel::host::gtk {

using Options = LaunchOptions;

}  // namespace tessarel::host::gtk
