/*
 * Runs one host command from the command line. run_invoke checks the command name, takes the JSON
 * argument object from argv or standard input, and parses it with parse_json_input. It then makes
 * a relative rootPath absolute, prepares the job with a context whose folder picker always fails,
 * runs it, and prints the answer as one JSON line on standard output. Failures also go to standard
 * error, and the exit status tells success, command failure and usage errors apart.
 */
#include "cli/invoke.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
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

// Usage errors write only to standard error. Command failures write a JSON string to standard
// output and the message to standard error.
constexpr int kSuccess = 0;
constexpr int kCommandFailed = 1;
constexpr int kUsageError = 2;

// The commands with their argument keys, one a line.
std::string command_list() {
    std::string text = "Commands and their argument keys (string values):\n";
    for (const auto name : command_names()) {
        std::string line = "  " + std::string(name);
        for (const auto key : command_keys(name)) line += " " + std::string(key);
        const auto optional = command_optional_keys(name);
        // A command with neither required nor optional keys is marked "(none)".
        if (command_keys(name).empty() && optional.empty()) line += " (none)";
        // The first optional key gets " optional " only when there are no required keys; every
        // other one is joined with ", optional ". For example: "select_project_root optional
        // nearFolder".
        for (std::size_t i = 0; i < optional.size(); ++i) {
            line += (i == 0 && command_keys(name).empty() ? " optional " : ", optional ") +
                    optional[i];
        }
        text += line + "\n";
    }
    return text;
}

std::string usage_text() {
    return "Usage: tessarel invoke COMMAND [JSON|-]\n"
           "Runs one host command without a window. Its arguments are one JSON object, given\n"
           "after the command or on standard input (when it is - or left out). Prints the\n"
           "result as JSON and exits 0; a failure prints the message as a JSON string (and on\n"
           "standard error) and exits 1; a usage error exits 2. A relative rootPath is taken\n"
           "from the current folder.\n\n" +
           command_list() +
           "\nExample:\n"
           "  tessarel invoke read_project_tree '{\"rootPath\": \".\"}'\n";
}

int usage_error(std::string_view problem) {
    std::cerr << "tessarel invoke: " << problem << "\n" << usage_text();
    return kUsageError;
}

// A relative project root is taken from the current folder, so that answers hold absolute paths.
void resolve_root_path(nlohmann::json& args) {
    // Anything other than a non-empty relative string is left untouched. If the current folder
    // cannot be read, the path also stays relative.
    if (!args.is_object()) return;
    const auto root = args.find("rootPath");
    if (root == args.end() || !root->is_string()) return;
    const std::filesystem::path path(root->get<std::string>());
    if (path.empty() || path.is_absolute()) return;
    std::error_code error;
    const auto cwd = std::filesystem::current_path(error);
    if (error) return;
    std::string absolute = (cwd / path).lexically_normal().string();
    // With cwd /tmp/w, "./proj/" normalises to "/tmp/w/proj/" and loses its trailing slash. The
    // size check keeps "/" whole.
    if (absolute.size() > 1 && absolute.ends_with('/')) absolute.pop_back();
    *root = absolute;
}

// Reads at most one byte more than any legitimate input, so that a huge input is refused
// without holding all of it.
std::optional<std::string> read_standard_input() {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        // An interrupted read is retried. Any other read error becomes a usage error in the
        // caller.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
        // The text returned here is already over the limit, so parse_json_input refuses it with
        // its size message.
        if (text.size() > max_json_input_bytes) return text;
    }
}

bool print_line(std::string_view text) {
    // Each step short-circuits, so a short write, a failed newline or a failed flush all report
    // false.
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fputc('\n', stdout) != EOF && std::fflush(stdout) == 0;
}

int answer(const CommandOutcome& outcome) {
    if (!outcome) std::cerr << "tessarel invoke: " << outcome.error() << "\n";
    // A failure is printed as a JSON string, so standard output holds one JSON value either way.
    const bool printed = outcome ? print_line(*outcome) : print_line(json_string(outcome.error()));
    // An answer that could not be written exits 1 even after a successful command, because the
    // caller has no result to read.
    if (!printed) {
        std::cerr << "tessarel invoke: could not write the answer\n";
        return kCommandFailed;
    }
    return outcome ? kSuccess : kCommandFailed;
}

// The folder picker needs the window; here it answers why it cannot open.
CommandContext command_line_context() {
    // Every call of this picker fails with a message that points to the window, so
    // select_project_root exits 1 here.
    return CommandContext{
        [](const std::string&) -> std::expected<std::optional<std::string>, std::string> {
            return std::unexpected(
                "Choosing a project folder needs the application window; start Tessarel "
                "without `invoke` to use it.");
        }};
}

}  // namespace

int run_invoke(int argc, char** argv) {
    // --help is checked before the argument count, so "invoke --help" prints to standard output
    // with status 0. A bare "invoke" is a usage error.
    if (argc >= 1 && (std::string_view(argv[0]) == "--help" || std::string_view(argv[0]) == "-h")) {
        std::cout << usage_text() << std::flush;
        return kSuccess;
    }
    if (argc < 1) return usage_error("no command given");
    if (argc > 2) return usage_error("too many arguments");
    const std::string_view name = argv[0];
    // An unknown name fails before any input is read, so it never waits on standard input.
    if (!is_command(name)) return usage_error("unknown command '" + std::string(name) + "'");

    std::string text;
    // A second argument of "-", or none when standard input is not a terminal, means the arguments
    // are read from standard input.
    if (argc == 2 && std::string_view(argv[1]) != "-") {
        text = argv[1];
    } else if (argc == 1 && isatty(STDIN_FILENO)) {
        // Nothing given and nothing piped in: waiting on the terminal would look like a hang.
        if (!command_keys(name).empty()) {
            return usage_error(std::string(name) +
                               " expects its arguments as one JSON object, after the command or "
                               "piped in on standard input");
        }
        // A command with no required keys, such as select_project_root, runs with an empty object.
        text = "{}";
    } else {
        auto input = read_standard_input();
        if (!input) return usage_error("could not read the arguments from standard input");
        text = std::move(*input);
    }
    auto args = parse_json_input(text);
    if (!args) return usage_error("the arguments are not valid JSON: " + args.error());

    // Resolution comes after parsing and before prepare_command, so the argument checks and the
    // answers see the absolute path.
    resolve_root_path(*args);
    const auto job = prepare_command(name, *args, command_line_context());
    // A preparation error, such as a missing or mistyped key, is answered like a command failure
    // with status 1, before any file work.
    if (!job) return answer(std::unexpected(job.error()));
    return answer((*job)());
}

}  // namespace tessarel::host
