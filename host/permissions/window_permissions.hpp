// The window operations the page may ask for through the bridge ("window:<operation>"). The page
// can move, minimise, maximise, restore and close its own window and query its state; every
// other window or shell operation is refused and changes nothing.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace tessarel::host::permissions {

enum class WindowOperation {
    // The five that change the window.
    start_dragging,
    minimize,
    maximize,
    unmaximize,
    close,
    // Harmless state queries.
    is_maximized,
    is_minimized,
    is_fullscreen,
    is_focused,
    is_decorated,
    is_resizable,
    is_maximizable,
    is_minimizable,
    is_closable,
    is_visible,
    title,
    scale_factor,
    inner_position,
    outer_position,
    inner_size,
    outer_size,
    // The folder that a launch of the application asked the window to open (null when there is
    // none); taking it clears it.
    take_open_request,
};

inline constexpr std::size_t window_operation_count =
    static_cast<std::size_t>(WindowOperation::take_open_request) + 1;

// True when the table's entry i is for operation i, for every operation: tables indexed by
// WindowOperation check themselves with it at compile time.
template <typename Table, typename OperationOf>
constexpr bool lists_operations_in_order(const Table& table, OperationOf operation_of) {
    if (table.size() != window_operation_count) return false;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (static_cast<std::size_t>(operation_of(table[i])) != i) return false;
    }
    return true;
}

// The granted operation of that name, or the permission message ("Window operation 'set_size'
// is not allowed.").
std::expected<WindowOperation, std::string> granted_window_operation(std::string_view name);

// The operation's name as the page sends it.
std::string_view window_operation_name(WindowOperation operation);

}  // namespace tessarel::host::permissions
