#include "bridge/message.hpp"

#include <gtest/gtest.h>

namespace tessarel::host::bridge {
namespace {

TEST(DecodeMessage, TakesTheCommandAndItsArgumentObject) {
    const auto message =
        decode_message(R"({"command": "read_project_tree", "args": {"rootPath": "/p"}})");
    ASSERT_TRUE(message.has_value()) << message.error();
    EXPECT_EQ(message->command, "read_project_tree");
    EXPECT_EQ(message->args, nlohmann::json({{"rootPath", "/p"}}));
}

TEST(DecodeMessage, MissingArgsMeansNoArguments) {
    const auto message = decode_message(R"({"command": "window:minimize"})");
    ASSERT_TRUE(message.has_value()) << message.error();
    EXPECT_EQ(message->args, nlohmann::json::object());
}

TEST(DecodeMessage, RefusesMalformedMessagesWithAClearMessage) {
    const std::string malformed =
        "A bridge message must be a JSON object with a string \"command\" and an \"args\" "
        "object.";
    const std::pair<std::string_view, std::string> cases[] = {
        {"", malformed},
        {"{", malformed},
        {"null", malformed},
        {R"("read_project_tree")", malformed},
        {R"(["read_project_tree", {}])", malformed},
        {R"({"args": {}})", malformed},
        {R"({"command": 7, "args": {}})", malformed},
        {R"({"command": null})", malformed},
        {R"({"command": "read_project_tree", "args": "/p"})",
         "The arguments of 'read_project_tree' must be a JSON object."},
        {R"({"command": "read_project_tree", "args": null})",
         "The arguments of 'read_project_tree' must be a JSON object."},
        {R"({"command": "read_project_tree", "args": ["/p"]})",
         "The arguments of 'read_project_tree' must be a JSON object."},
    };
    for (const auto& [text, expected] : cases) {
        const auto message = decode_message(text);
        ASSERT_FALSE(message.has_value()) << text;
        EXPECT_EQ(message.error(), expected) << text;
    }
}

}  // namespace
}  // namespace tessarel::host::bridge
