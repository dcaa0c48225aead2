#include "cli/invoke.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_table.hpp"
#include "commands/json_input.hpp"
#include "commands/json_text.hpp"

namespace tessarel::host {
namespace {

constexpr int kSuccess = 0;
constexpr int kCommandFailed = 1;
constexpr int kUsageError = 2;

int usage_error(std::string_view problem) {
    std::string text = "tessarel invoke: " + std::string(problem) +
                       "\nusage: tessarel invoke COMMAND [JSON|-]\ncommands:";
    for (const auto name : command_names()) {
        text += ' ';
        text += name;
    }
    std::cerr << text << "\n";
    return kUsageError;
}

// Reads at most one byte more than any legitimate input, so that a huge input is refused
// without holding all of it.
std::optional<std::string> read_standard_input() {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > max_json_input_bytes) return text;
    }
}

bool print_line(std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fputc('\n', stdout) != EOF && std::fflush(stdout) == 0;
}

int answer(const CommandOutcome& outcome) {
    const bool printed = outcome ? print_line(*outcome) : print_line(json_string(outcome.error()));
    if (!printed) {
        std::cerr << "tessarel invoke: could not write the answer\n";
        return kCommandFailed;
    }
    return outcome ? kSuccess : kCommandFailed;
}

// The folder picker needs the window; here it answers why it cannot open.
CommandContext command_line_context() {
    return CommandContext{[]() -> std::expected<std::optional<std::string>, std::string> {
        return std::unexpected(
            "Choosing a project folder needs the application window; start Tessarel without "
            "`invoke` to use it.");
    }};
}

}  // namespace

int run_invoke(int argc, char** argv) {
    if (argc < 1) return usage_error("no command given");
    if (argc > 2) return usage_error("too many arguments");
    const std::string_view name = argv[0];
    if (!is_command(name)) return usage_error("unknown command '" + std::string(name) + "'");

    std::string text;
    if (argc == 2 && std::string_view(argv[1]) != "-") {
        text = argv[1];
    } else {
        auto input = read_standard_input();
        if (!input) return usage_error("could not read the arguments from standard input");
        text = std::move(*input);
    }
    const auto args = parse_json_input(text);
    if (!args) return usage_error("the arguments are not valid JSON: " + args.error());

    const auto job = prepare_command(name, *args, command_line_context());
    if (!job) return answer(std::unexpected(job.error()));
    return answer((*job)());
}

}  // namespace tessarel::host
