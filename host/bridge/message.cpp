/*
 * Decodes a bridge message strictly. Text over the size limit is refused before parsing. What
 * remains must be a JSON object with a string "command", and "args", when present, must be an
 * object.
 */
#include "bridge/message.hpp"

#include "commands/json_input.hpp"

namespace tessarel::host::bridge {
namespace {

constexpr std::string_view malformed =
    "A bridge message must be a JSON object with a string \"command\" and an \"args\" object.";

}  // namespace

std::expected<BridgeMessage, std::string> decode_message(std::string_view json_text) {
    // The size check comes first, so oversized text is never parsed.
    if (json_text.size() > max_json_input_bytes) return std::unexpected(std::string(too_large_message));
    auto parsed = parse_json_input(json_text);
    if (!parsed || !parsed->is_object()) return std::unexpected(std::string(malformed));
    auto& message = *parsed;
    const auto command = message.find("command");
    if (command == message.end() || !command->is_string()) {
        return std::unexpected(std::string(malformed));
    }
    // args starts as an empty object, so a message without "args" still carries {}.
    BridgeMessage decoded{command->get<std::string>(), nlohmann::json::object()};
    if (const auto args = message.find("args"); args != message.end()) {
        if (!args->is_object()) {
            // The command is known to be a string by now, so the message can name it.
            return std::unexpected("The arguments of '" + decoded.command +
                                   "' must be a JSON object.");
        }
        // Moves args out of the parsed document, which is discarded afterwards.
        decoded.args = std::move(*args);
    }
    return decoded;
}

}  // namespace tessarel::host::bridge
