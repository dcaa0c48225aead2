/*
 * Holds the single table of granted window operations, pairing each name the page sends with its
 * enum value. Both lookups are answered from it: name to operation by a linear search, and
 * operation to name by indexing. Because the table is in enum order, and this is checked at
 * compile time, each operation's position is its own value.
 */
#include "permissions/window_permissions.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace tessarel::host::permissions {
namespace {

using enum WindowOperation;

// The grant, in enum order: one entry per operation the page may use.
constexpr std::array<std::pair<std::string_view, WindowOperation>, window_operation_count> granted{{
    {"start_dragging", start_dragging},
    {"minimize", minimize},
    {"maximize", maximize},
    {"unmaximize", unmaximize},
    {"close", close},
    {"is_maximized", is_maximized},
    {"is_minimized", is_minimized},
    {"is_fullscreen", is_fullscreen},
    {"is_focused", is_focused},
    {"is_decorated", is_decorated},
    {"is_resizable", is_resizable},
    {"is_maximizable", is_maximizable},
    {"is_minimizable", is_minimizable},
    {"is_closable", is_closable},
    {"is_visible", is_visible},
    {"title", title},
    {"scale_factor", scale_factor},
    {"inner_position", inner_position},
    {"outer_position", outer_position},
    {"inner_size", inner_size},
    {"outer_size", outer_size},
    {"take_open_request", take_open_request},
}};

// Without this check, a reordering would make window_operation_name return another operation's
// name.
static_assert(lists_operations_in_order(granted, [](const auto& entry) { return entry.second; }),
              "the grant table must list the operations in enum order");

}  // namespace

// An exact string comparison over the 22 entries, with no normalisation; the message quotes the
// name as it was received.
std::expected<WindowOperation, std::string> granted_window_operation(std::string_view name) {
    const auto found =
        std::ranges::find(granted, name, [](const auto& entry) { return entry.first; });
    if (found == granted.end()) {
        return std::unexpected("Window operation '" + std::string(name) + "' is not allowed.");
    }
    return found->second;
}

// Direct indexing; operation must be a valid enumerator below window_operation_count.
std::string_view window_operation_name(WindowOperation operation) {
    return granted[static_cast<std::size_t>(operation)].first;
}

}  // namespace tessarel::host::permissions
