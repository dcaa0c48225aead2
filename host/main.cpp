// Process entry: `tessarel invoke ...` runs one host command without a window; `--help` and
// `--version` answer at once; anything else starts the application.
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "app.hpp"
#include "cli/command_line.hpp"
#include "cli/invoke.hpp"

int main(int argc, char** argv) {
    // "invoke" must be the first argument; everything after it goes to run_invoke, and the launch
    // parser never sees it.
    if (argc >= 2 && std::string_view(argv[1]) == "invoke") {
        return tessarel::host::run_invoke(argc - 2, argv + 2);
    }
    // The error_code overload of current_path returns an empty path instead of throwing, so a
    // missing working directory does not stop startup.
    std::error_code no_cwd;
    // With argc 0 the span is empty instead of having a negative size.
    const auto line = tessarel::host::parse_command_line(
        std::span<char* const>(argv + 1, argc > 0 ? argc - 1 : 0),
        std::filesystem::current_path(no_cwd));
    if (!line) {
        std::fprintf(stderr, "tessarel: %s\nTry 'tessarel --help' for more information.\n",
                     line.error().c_str());
        // Exit status 2 marks a command line that could not be parsed.
        return 2;
    }
    switch (line->action) {
        case tessarel::host::LaunchAction::help:
            std::fputs(tessarel::host::help_text().c_str(), stdout);
            return 0;
        case tessarel::host::LaunchAction::version:
            std::fputs(tessarel::host::version_text().c_str(), stdout);
            return 0;
        case tessarel::host::LaunchAction::run:
            break;
    }
    return tessarel::host::run_application(line->options);
}
