// The four host commands as data, and the argument decoding they share.
#include "commands/command_table.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <nlohmann/json.hpp>
#include <span>
#include <vector>

#include "commands/json_text.hpp"
#include "commands/compact_tree.hpp"
#include "commands/record_json.hpp"
#include "commands/scan_registry.hpp"
#include "project/file_save.hpp"
#include "project/tree_scan.hpp"

namespace tessarel::host {
namespace {

using Arguments = std::vector<std::string>;  // the values, in the order of the command's keys
using Body = CommandOutcome (*)(const Arguments&, const CommandContext&);

// A key the caller may leave out: its default, and the only values it takes (none: any text).
struct OptionalKey {
    std::string_view name;
    std::string_view default_value;
    std::span<const std::string_view> values;
};

struct Command {
    std::string_view name;
    std::span<const std::string_view> keys;  // in decoding order
    Body body;
    std::span<const OptionalKey> optional_keys = {};  // decoded after `keys`, in this order
};

// With a `scanId`, the page can follow the scan (read_scan_progress) and stop it (cancel_scan).
// With `answerForm` "compact", where the runner can hand bytes over, the answer is the compact tree,
// however small: a JSON reply is turned into script objects in the page's process, which took
// 180-290 ms for the Linux tree's first levels (1,748 entries, 217 KB) under load 10-13, while the
// compact form's handle and fetch reached the page in 13-40 ms.
// With `levels` "1" or "2" only that many levels of folders are listed, the same rules applied: the
// project's first rows, shown while the whole tree is read. A folder left unlisted has no
// "children" in the JSON answer and a count of 0 in the compact one. Such an answer starts no watch.
CommandOutcome read_project_tree(const Arguments& args, const CommandContext& context) {
    project::ScanOptions options;
    if (args[1] == "git") options.ignore_rules = project::IgnoreRules::git;
    if (args[4] != "all") options.depth = static_cast<unsigned>(std::stoul(args[4]));
    const auto scan = ScanRegistry::shared().start(args[2]);
    options.control = &scan.control();
    auto tree = project::read_project_tree(args[0], options);
    if (!tree) return std::unexpected(std::move(tree.error()));
    if (context.tree_scanned && options.depth == 0) {
        // The watch does not follow the scan's progress or cancel.
        auto watched = options;
        watched.control = nullptr;
        context.tree_scanned(args[0], *tree, watched);
    }
    if (context.compact_tree && args[3] == "compact") return compact_tree_bytes(*tree);
    return project_tree_json(*tree);
}

// {"entries": n} while the scan runs, null once it has ended or when there is no such scan.
CommandOutcome read_scan_progress(const Arguments& args, const CommandContext&) {
    const auto entries = ScanRegistry::shared().progress(args[0]);
    if (!entries) return "null";
    return R"({"entries":)" + std::to_string(*entries) + "}";
}

// Stops the scan soon; its read_project_tree call then fails with the cancel message.
CommandOutcome cancel_scan(const Arguments& args, const CommandContext&) {
    ScanRegistry::shared().cancel(args[0]);
    return "null";
}

CommandOutcome read_file_preview(const Arguments& args, const CommandContext&) {
    auto preview = project::build_file_preview(args[0], args[1]);
    if (!preview) return std::unexpected(std::move(preview.error()));
    return file_preview_json(*preview);
}

CommandOutcome write_file_text(const Arguments& args, const CommandContext&) {
    auto preview = project::save_file_text(args[0], args[1], args[2], args[3]);
    if (!preview) return std::unexpected(std::move(preview.error()));
    return file_preview_json(*preview);
}

// With `nearFolder` (the last project's root) the picker opens in that project's parent folder.
CommandOutcome select_project_root(const Arguments& args, const CommandContext& context) {
    if (!context.pick_folder) {
        return std::unexpected("Choosing a project folder needs the application window.");
    }
    auto chosen = context.pick_folder(args[0]);
    if (!chosen) return std::unexpected(std::move(chosen.error()));
    if (!*chosen) return "null";
    return json_string(**chosen);
}

constexpr std::array<std::string_view, 1> kTreeKeys = {"rootPath"};
// "names" (the fixed folder names, what scripts have always seen) or "git" (Git's ignore rules
// inside a Git work tree).
constexpr std::array<std::string_view, 2> kIgnoreRulesValues = {"names", "git"};
// "json", or "compact" for the compact tree where the runner can hand bytes over.
constexpr std::array<std::string_view, 2> kAnswerFormValues = {"json", "compact"};
// "all", or how many levels of folders to list.
constexpr std::array<std::string_view, 3> kLevelsValues = {"all", "1", "2"};
constexpr std::array<OptionalKey, 4> kTreeOptionalKeys = {{
    {"ignoreRules", "names", kIgnoreRulesValues},
    {"scanId", "", {}},
    {"answerForm", "json", kAnswerFormValues},
    {"levels", "all", kLevelsValues},
}};
constexpr std::array<OptionalKey, 1> kPickerOptionalKeys = {{{"nearFolder", "", {}}}};
constexpr std::array<std::string_view, 1> kScanKeys = {"scanId"};
constexpr std::array<std::string_view, 2> kPreviewKeys = {"rootPath", "relativePath"};
constexpr std::array<std::string_view, 4> kWriteKeys = {"rootPath", "relativePath", "content",
                                                        "expectedVersion"};

constexpr std::array<Command, 6> kCommands = {{
    {"read_project_tree", kTreeKeys, read_project_tree, kTreeOptionalKeys},
    {"read_file_preview", kPreviewKeys, read_file_preview},
    {"write_file_text", kWriteKeys, write_file_text},
    {"select_project_root", {}, select_project_root, kPickerOptionalKeys},
    {"read_scan_progress", kScanKeys, read_scan_progress},
    {"cancel_scan", kScanKeys, cancel_scan},
}};

const Command* find_command(std::string_view name) {
    const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                                 [&](const Command& c) { return c.name == name; });
    return it == kCommands.end() ? nullptr : &*it;
}

std::string argument_error(std::string_view command, std::string_view key,
                           std::string_view problem) {
    return "Invalid arguments for command " + std::string(command) + ": key " + std::string(key) +
           " " + std::string(problem) + ".";
}

}  // namespace

bool is_command(std::string_view name) {
    return find_command(name) != nullptr;
}

CommandLane command_lane(std::string_view name) {
    return name == "read_project_tree" ? CommandLane::scan : CommandLane::interactive;
}

CommandLane command_lane(std::string_view name, const nlohmann::json& args) {
    if (name == "read_project_tree" && args.is_object()) {
        const auto levels = args.find("levels");
        if (levels != args.end() && levels->is_string() && *levels != "all") {
            return CommandLane::interactive;
        }
    }
    return command_lane(name);
}

std::vector<std::string_view> command_names() {
    std::vector<std::string_view> names;
    for (const auto& command : kCommands) names.push_back(command.name);
    return names;
}

std::vector<std::string_view> command_keys(std::string_view name) {
    const Command* command = find_command(name);
    if (!command) return {};
    return {command->keys.begin(), command->keys.end()};
}

std::vector<std::string> command_optional_keys(std::string_view name) {
    const Command* command = find_command(name);
    if (!command) return {};
    std::vector<std::string> keys;
    for (const OptionalKey& key : command->optional_keys) {
        // A key of free text (no listed values, no default) is named alone.
        std::string text(key.name);
        if (!key.values.empty()) {
            text += "=";
            for (std::size_t i = 0; i < key.values.size(); ++i) {
                text += (i > 0 ? "|" : "") + std::string(key.values[i]);
            }
        }
        if (!key.default_value.empty()) text += " (default " + std::string(key.default_value) + ")";
        keys.push_back(std::move(text));
    }
    return keys;
}

std::expected<CommandJob, std::string> prepare_command(std::string_view name,
                                                       const nlohmann::json& args,
                                                       const CommandContext& context) {
    const Command* command = find_command(name);
    if (!command) return std::unexpected("Command " + std::string(name) + " not found.");
    Arguments values;
    for (const std::string_view key : command->keys) {
        const auto value = args.is_object() ? args.find(key) : args.end();
        if (value == args.end()) return std::unexpected(argument_error(name, key, "is missing"));
        if (!value->is_string()) {
            return std::unexpected(argument_error(name, key, "must be a string"));
        }
        values.push_back(value->get<std::string>());
    }
    for (const OptionalKey& key : command->optional_keys) {
        const auto value = args.is_object() ? args.find(key.name) : args.end();
        if (value == args.end()) {
            values.emplace_back(key.default_value);
            continue;
        }
        if (!value->is_string())
            return std::unexpected(argument_error(name, key.name, "must be a string"));
        const auto& text = value->get_ref<const std::string&>();
        if (!key.values.empty() &&
            std::find(key.values.begin(), key.values.end(), text) == key.values.end()) {
            std::string allowed;
            for (std::size_t i = 0; i < key.values.size(); ++i) {
                if (i > 0) allowed += i + 1 == key.values.size() ? " or " : ", ";
                allowed.append(1, '"').append(key.values[i]).append(1, '"');
            }
            return std::unexpected(argument_error(name, key.name, "must be " + allowed));
        }
        values.push_back(text);
    }
    return CommandJob([command, values = std::move(values), context]() noexcept -> CommandOutcome {
        try {
            return command->body(values, context);
        } catch (const std::exception& e) {
            return std::unexpected(std::string(e.what()));
        } catch (...) {
            return std::unexpected(std::string("The command failed unexpectedly."));
        }
    });
}

}  // namespace tessarel::host
