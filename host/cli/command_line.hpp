// The command line of the windowed application: `tessarel [OPTION...] [FOLDER]`. Pure: no GTK,
// so that `--help` and `--version` answer without loading the window.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace tessarel::host {

struct LaunchOptions {
    // --data-dir=DIR: keep the web view's data (local storage) and cache under DIR instead of
    // the user's data and cache folders. Absolute.
    std::optional<std::filesystem::path> data_dir{};
    // --automation: WebKitWebDriver started us; allow it to drive the main view.
    bool automation = false;
    // The project folder to open instead of reopening the last project. Absolute, resolved
    // against the folder the command was started in; checked by the page's open like a folder
    // chosen in the picker.
    std::optional<std::filesystem::path> folder{};
};

enum class LaunchAction { run, help, version };

struct CommandLine {
    LaunchAction action = LaunchAction::run;
    LaunchOptions options;
};

// Reads the arguments after the program name. `cwd` resolves relative paths. Fails with one
// sentence naming the problem (an unknown option, a second folder, a missing value).
std::expected<CommandLine, std::string> parse_command_line(std::span<char* const> args,
                                                           const std::filesystem::path& cwd);

// The text of `tessarel --help` and `tessarel --version`, each ending in a line break.
std::string help_text();
std::string version_text();

}  // namespace tessarel::host
