/*
 * Routes a decoded message by its name. Names under the window prefix go through the window
 * permission check, and every other name goes to prepare_command. Either step's refusal message is
 * passed on unchanged.
 */
#include "bridge/route.hpp"

namespace tessarel::host::bridge {

std::expected<Route, std::string> route_message(const BridgeMessage& message,
                                                const CommandContext& context) {
    const std::string_view name = message.command;
    if (name.starts_with(window_prefix)) {
        // Only the text after the prefix is checked, so "window:" alone asks about an empty
        // operation name.
        auto operation = permissions::granted_window_operation(name.substr(window_prefix.size()));
        if (!operation) return std::unexpected(std::move(operation.error()));
        return WindowCall{*operation};
    }
    auto job = prepare_command(name, message.args, context);
    if (!job) return std::unexpected(std::move(job.error()));
    return CommandCall{std::move(*job)};
}

}  // namespace tessarel::host::bridge
