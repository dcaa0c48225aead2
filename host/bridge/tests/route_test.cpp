/*
 * Tests route_message, which turns a decoded message into either a WindowCall for a granted window
 * operation or a CommandCall holding a ready job for a host command. Anything else is refused with
 * a message. Arguments are checked during routing, so a bad key fails before a job exists.
 */
#include "bridge/route.hpp"

#include <gtest/gtest.h>

namespace tessarel::host::bridge {
namespace {

using permissions::WindowOperation;

// This picker never returns a folder, so a routed select_project_root job chooses nothing.
CommandContext no_picker() {
    return {.pick_folder = [](const std::string&) { return std::optional<std::string>{}; }};
}

// Decodes and then routes, passing decode errors through unchanged, so each test starts from the
// JSON text the page would send.
std::expected<Route, std::string> route(std::string_view json_text) {
    const auto message = decode_message(json_text);
    if (!message) return std::unexpected(message.error());
    return route_message(*message, no_picker());
}

TEST(RouteMessage, GrantedWindowOperationsGoToTheWindow) {
    const auto routed = route(R"({"command": "window:minimize", "args": {}})");
    ASSERT_TRUE(routed.has_value()) << routed.error();
    ASSERT_TRUE(std::holds_alternative<WindowCall>(*routed));
    EXPECT_EQ(std::get<WindowCall>(*routed).operation, WindowOperation::minimize);
}

// The operation name after "window:" is quoted in the refusal, even when it is empty. Operations
// outside the grant are refused whatever their arguments are.
TEST(RouteMessage, RefusedWindowOperationsAnswerThePermissionMessage) {
    for (const auto& [text, expected] :
         std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {R"({"command": "window:set_size", "args": {"width": 10, "height": 10}})",
              "Window operation 'set_size' is not allowed."},
             {R"({"command": "window:set_decorations", "args": {"decorations": true}})",
              "Window operation 'set_decorations' is not allowed."},
             {R"({"command": "window:", "args": {}})", "Window operation '' is not allowed."},
         }) {
        const auto routed = route(text);
        ASSERT_FALSE(routed.has_value()) << text;
        EXPECT_EQ(routed.error(), expected);
    }
}

// Command names match exactly and case-sensitively, and extra argument keys are ignored.
TEST(RouteMessage, HostCommandsBecomeJobsAndUnknownNamesAreRejected) {
    const auto known = route(R"({"command": "select_project_root", "args": {"ignored": 1}})");
    ASSERT_TRUE(known.has_value()) << known.error();
    ASSERT_TRUE(std::holds_alternative<CommandCall>(*known));
    // Running the job with no_picker chooses nothing, and the command answers that as JSON null.
    EXPECT_EQ(std::get<CommandCall>(*known).job(), "null");

    for (const std::string_view text : {R"({"command": "delete_everything", "args": {}})",
                                        R"({"command": "READ_PROJECT_TREE", "args": {}})",
                                        R"({"command": "plugin:dialog|open", "args": {}})"}) {
        const auto routed = route(text);
        ASSERT_FALSE(routed.has_value()) << text;
        EXPECT_FALSE(routed.error().empty());
    }
}

TEST(RouteMessage, BadArgumentsAreRejectedBeforeAnyWork) {
    // The snake_case key is refused at routing, and the message names the camelCase key that was
    // expected.
    const auto routed = route(R"({"command": "read_project_tree", "args": {"root_path": "/"}})");
    ASSERT_FALSE(routed.has_value());
    EXPECT_NE(routed.error().find("rootPath"), std::string::npos) << routed.error();
}

}  // namespace
}  // namespace tessarel::host::bridge
