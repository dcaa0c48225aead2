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

// The decoded message, or a message that says what is wrong with it.
std::expected<BridgeMessage, std::string> decode_message(std::string_view json_text);

}  // namespace tessarel::host::bridge
