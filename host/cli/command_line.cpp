/*
 * Parses the windowed application's arguments into a CommandLine and supplies the help and version
 * texts. Options are read until "--". Any later word, and any word that does not start with "-" (a
 * lone "-" included), is the folder. The folder and --data-dir are both made absolute against cwd
 * and lexically normalised, so parsing never touches the disk.
 */
#include "cli/command_line.hpp"

#include <string_view>

#include "config.hpp"

namespace tessarel::host {
namespace {

namespace fs = std::filesystem;

// Joining with an absolute path discards cwd, so "/abs" stays "/abs". lexically_normal folds "."
// and "..": with cwd /home/me/work, "../other" becomes /home/me/other.
fs::path resolved(std::string_view path, const fs::path& cwd) {
    return (cwd / fs::path(path)).lexically_normal();
}

// A folder path keeps no trailing separator ("/a/b/" and "/a/b" name the same project).
fs::path folder_path(std::string_view path, const fs::path& cwd) {
    fs::path folder = resolved(path, cwd);
    // Normalising "./proj/" gives "/home/me/work/proj/", whose filename is empty, so the parent
    // "/home/me/work/proj" is kept. "/" has no relative path and stays as it is.
    if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
    return folder;
}

}  // namespace

std::expected<CommandLine, std::string> parse_command_line(std::span<char* const> args,
                                                           const fs::path& cwd) {
    CommandLine line;
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone "-" is not an option and falls through to be taken as a folder name.
        if (!options_ended && arg.starts_with("-") && arg != "-") {
            if (arg == "--") {
                options_ended = true;
            } else if (arg == "--help" || arg == "-h") {
                line.action = LaunchAction::help;
            } else if (arg == "--version") {
                // Help wins in either order, because --version only applies while help has not
                // been asked for.
                if (line.action != LaunchAction::help) line.action = LaunchAction::version;
            } else if (arg == "--automation") {
                line.options.automation = true;
            } else if (arg == "--data-dir" || arg.starts_with("--data-dir=")) {
                std::string_view value;
                if (arg == "--data-dir") {
                    if (i + 1 == args.size()) return std::unexpected("--data-dir needs a folder.");
                    // The separate-word form takes the next argument whatever it starts with, so
                    // "--data-dir --automation" uses "--automation" as the folder.
                    value = args[++i];
                } else {
                    value = arg.substr(std::string_view("--data-dir=").size());
                }
                // Both spellings refuse an empty value, so "--data-dir=" fails like a missing one.
                if (value.empty()) return std::unexpected("--data-dir needs a folder.");
                line.options.data_dir = folder_path(value, cwd);
            } else {
                return std::unexpected("unknown option " + std::string(arg) + ".");
            }
            continue;
        }
        // A second folder is refused rather than replacing the first.
        if (line.options.folder) {
            return std::unexpected("only one folder can be opened; " + std::string(arg) +
                                   " is one too many.");
        }
        // An empty word would resolve to cwd itself, so it is refused before resolving.
        if (arg.empty()) return std::unexpected("the folder argument is empty.");
        line.options.folder = folder_path(arg, cwd);
    }
    return line;
}

std::string help_text() {
    return "Usage: tessarel [OPTION...] [FOLDER]\n"
           "       tessarel invoke COMMAND [JSON|-]\n"
           "\n" +
           std::string(config::description) +
           "\n"
           "\n"
           "Opens FOLDER as the project, or reopens the last project when the settings ask for\n"
           "it. When Tessarel is already running, its window comes to the front and opens FOLDER.\n"
           "\n"
           "Options:\n"
           "  -h, --help        Show this help and exit\n"
           "  --version         Show the version and exit\n"
           "  --data-dir=DIR    Keep settings, path groups and scopes in DIR instead of the\n"
           "                    user's data folder (runs separately from other instances)\n"
           "  --automation      Let WebDriver drive the window (uses a throw-away data folder\n"
           "                    unless --data-dir is given)\n"
           "\n"
           "Commands:\n"
           "  invoke            Run one host command without a window and print its JSON\n"
           "                    answer; `tessarel invoke --help` lists the commands\n";
}

std::string version_text() {
    return std::string(config::product_name) + " " + std::string(config::version) + "\n";
}

}  // namespace tessarel::host
