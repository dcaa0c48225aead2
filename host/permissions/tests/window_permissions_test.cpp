/*
 * Checks the grant lookup in both directions for a sample of operations. It also checks that
 * setters, other shell operations, case and whitespace variants, the empty name and a prefixed
 * name are all refused with the exact permission message.
 */
#include "permissions/window_permissions.hpp"

#include <gtest/gtest.h>

namespace tessarel::host::permissions {
namespace {

TEST(WindowPermissions, GrantsTheTitleBarOperationsAndQueries) {
    const std::pair<std::string_view, WindowOperation> cases[] = {
        {"start_dragging", WindowOperation::start_dragging},
        {"minimize", WindowOperation::minimize},
        {"maximize", WindowOperation::maximize},
        {"unmaximize", WindowOperation::unmaximize},
        {"close", WindowOperation::close},
        {"is_maximized", WindowOperation::is_maximized},
        {"inner_size", WindowOperation::inner_size},
        {"title", WindowOperation::title},
        {"take_open_request", WindowOperation::take_open_request},
    };
    // Each pair is checked both ways: name to operation through the grant, then operation back to
    // the same name.
    for (const auto& [name, operation] : cases) {
        EXPECT_EQ(granted_window_operation(name), operation) << name;
        EXPECT_EQ(window_operation_name(operation), name);
    }
}

TEST(WindowPermissions, RefusesSettersDialogsAndUnknownNamesWithAPermissionMessage) {
    // "Minimize", "minimize " and "window:minimize" show that matching is exact, with no case
    // folding, no trimming and no stripping of the bridge prefix.
    for (const std::string_view name :
         {"set_size", "set_decorations", "set_effects", "set_title", "set_fullscreen",
          "set_always_on_top", "hide", "show", "destroy", "create", "open", "message",
          "toggle_maximize", "Minimize", "minimize ", "", "window:minimize"}) {
        const auto granted = granted_window_operation(name);
        ASSERT_FALSE(granted.has_value()) << name;
        // The message quotes the name as given, so the empty name gives Window operation '' is not
        // allowed.
        EXPECT_EQ(granted.error(), "Window operation '" + std::string(name) + "' is not allowed.");
    }
}

}  // namespace
}  // namespace tessarel::host::permissions
