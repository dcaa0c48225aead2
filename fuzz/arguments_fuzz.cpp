// `tessarel invoke`'s argument decoding: any bytes as the JSON argument text of every command.
// Decoding must answer (a job or a message) and never crash; no job is run.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "commands/command_table.hpp"
#include "commands/json_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto args = tessarel::host::parse_json_input(text);
    if (!args) {
        if (args.error().empty()) __builtin_trap();  // every refusal says why
        return 0;
    }
    const tessarel::host::CommandContext context{};
    for (const auto name : tessarel::host::command_names()) {
        const auto job = tessarel::host::prepare_command(name, *args, context);
        if (!job && job.error().empty()) __builtin_trap();
    }
    return 0;
}
