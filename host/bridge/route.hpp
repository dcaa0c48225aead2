// Where a decoded bridge message goes: a granted window operation (run on the main thread) or a
// host command job (run on the worker pool). Everything else is refused with its message.
#pragma once

#include <expected>
#include <string>
#include <variant>

#include "bridge/message.hpp"
#include "commands/command_table.hpp"
#include "permissions/window_permissions.hpp"

namespace tessarel::host::bridge {

// Window operations travel as "window:<operation>".
inline constexpr std::string_view window_prefix = "window:";

struct WindowCall {
    permissions::WindowOperation operation;
};

struct CommandCall {
    CommandJob job;
};

using Route = std::variant<WindowCall, CommandCall>;

// Decodes the command's arguments here, on the caller's thread; unknown commands, refused window
// operations and bad arguments come back as the message to answer.
std::expected<Route, std::string> route_message(const BridgeMessage& message,
                                                const CommandContext& context);

}  // namespace tessarel::host::bridge
