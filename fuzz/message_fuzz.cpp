// The bridge's message decoding and routing: any bytes as the JSON text of a page message. Each
// must come back as a route or as a message, never a crash; nothing is run.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bridge/message.hpp"
#include "bridge/route.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto message = tessarel::host::bridge::decode_message(text);
    if (!message) {
        if (message.error().empty()) __builtin_trap();
        return 0;
    }
    if (!message->args.is_object()) __builtin_trap();
    const tessarel::host::CommandContext context{};
    const auto routed = tessarel::host::bridge::route_message(*message, context);
    if (!routed && routed.error().empty()) __builtin_trap();
    return 0;
}
