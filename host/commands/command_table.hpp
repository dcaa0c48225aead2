// The host commands the page may invoke, as one table: name, argument keys in decoding order,
// body. Used by the window bridge and by `tessarel invoke`; no GTK here.
#pragma once

#include <expected>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/project_tree.hpp"
#include "project/tree_scan.hpp"

namespace tessarel::host {

// A command's answer: the result as JSON text, or the user-facing message.
using CommandOutcome = std::expected<std::string, std::string>;

// Shows the native folder picker and blocks until it closes: the chosen path, nullopt on
// cancel, or a message. Called on a worker thread with the last project's root (empty when the
// page names none), beside which the picker opens.
using FolderPicker =
    std::function<std::expected<std::optional<std::string>, std::string>(const std::string&)>;

// Told on a worker thread about every successful scan of a project, with the root as the page
// sent it and the options the scan used, so that the window can watch that project.
using TreeScanned = std::function<void(std::string_view root, const project::ProjectTree& tree,
                                       const project::ScanOptions& options)>;

// What the commands need from whoever runs them.
struct CommandContext {
    FolderPicker pick_folder;
    // The window can hand the tree over in the compact form (commands/compact_tree.hpp) when the
    // page asks for it; the command line answers JSON whatever it is asked.
    bool compact_tree = false;
    TreeScanned tree_scanned{};  // empty outside the window
};

// A decoded call that owns its arguments, ready to run on any thread. Never throws: a stray
// exception becomes the message.
using CommandJob = std::function<CommandOutcome()>;

bool is_command(std::string_view name);

// Which threads a command runs on. Previews, saves and the folder picker answer a person waiting
// at the window; they never queue behind project scans.
enum class CommandLane { interactive, scan };
CommandLane command_lane(std::string_view name);
// The same, knowing the call's arguments: a read of a project's first levels (`levels`) is a few
// folders that a person waits for, so it takes the interactive lane.
CommandLane command_lane(std::string_view name, const nlohmann::json& args);

// The commands' names, in table order.
std::vector<std::string_view> command_names();

// The command's argument keys in decoding order; empty for an unknown name.
std::vector<std::string_view> command_keys(std::string_view name);

// The keys the command may also take, each as "key=value|value (default value)".
std::vector<std::string> command_optional_keys(std::string_view name);

// Decodes `args` (the JSON value the page sent) one key at a time in the table's order. A missing
// key or a non-string value fails here, naming the command and the key, before any file-system
// work. An unknown name fails with a not-found message.
std::expected<CommandJob, std::string> prepare_command(std::string_view name,
                                                       const nlohmann::json& args,
                                                       const CommandContext& context);

}  // namespace tessarel::host
