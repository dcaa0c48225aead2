// The page's bridge message: {"command": name, "args": {...}}, decoded strictly.
#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tessarel::host::bridge {

struct BridgeMessage {
    std::string command;
    nlohmann::json args;  // always an object; {} when the page sent none
};

// The answer to a message larger than any legitimate one (see max_json_input_bytes).
inline constexpr std::string_view too_large_message =
    "The message to the host is too large; the largest file text the editor can save is 256 KB.";

// The decoded message, or a message that says what is wrong with it.
std::expected<BridgeMessage, std::string> decode_message(std::string_view json_text);

}  // namespace tessarel::host::bridge
