/*
 * Tests decode_message, which turns the page's JSON text into a command name and its argument
 * object. A well-formed message yields both, and an absent "args" becomes an empty object.
 * Malformed or hostile text fails with one of the sentences checked below: the generic shape
 * sentence, one that names the command whose arguments are not an object, or too_large_message for
 * text over max_json_input_bytes.
 */
#include "bridge/message.hpp"

#include <gtest/gtest.h>

#include "commands/json_input.hpp"

namespace tessarel::host::bridge {
namespace {

TEST(DecodeMessage, TakesTheCommandAndItsArgumentObject) {
    const auto message =
        decode_message(R"({"command": "read_project_tree", "args": {"rootPath": "/p"}})");
    ASSERT_TRUE(message.has_value()) << message.error();
    EXPECT_EQ(message->command, "read_project_tree");
    EXPECT_EQ(message->args, nlohmann::json({{"rootPath", "/p"}}));
}

// An absent "args" decodes to an empty object, so a command without arguments need not send one. A
// null "args" is still refused, as a later test shows.
TEST(DecodeMessage, MissingArgsMeansNoArguments) {
    const auto message = decode_message(R"({"command": "window:minimize"})");
    ASSERT_TRUE(message.has_value()) << message.error();
    EXPECT_EQ(message->args, nlohmann::json::object());
}

// Once a string "command" has been read, the refusal names it. Before that point, a broken text, a
// top-level value that is not an object, or a missing or non-string command all give the generic
// sentence.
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

// Overflowing numbers, very deep nesting, invalid UTF-8 in a value or a key, and a lone surrogate
// escape all come back as the generic sentence rather than as an exception. Only size gets a
// sentence of its own.
TEST(DecodeMessage, AnswersHostileInputWithTheUsualMessage) {
    const std::string malformed =
        "A bridge message must be a JSON object with a string \"command\" and an \"args\" "
        "object.";
    // This is 100000 brackets each way, so a parser without a depth limit would have to recurse
    // that far.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::pair<std::string, std::string> cases[] = {
        {R"({"command": "read_project_tree", "args": {}, "x": 1e400})", malformed},
        {R"({"command": "read_project_tree", "args": {"rootPath": -1e309}})", malformed},
        {R"({"command": "read_project_tree", "args": {"x": )" + deep + "}}", malformed},
        {"{\"command\": \"read\xff\", \"args\": {}}", malformed},
        {"{\"comm\xc0\xafnd\": \"x\"}", malformed},
        {R"({"command": "\udc00", "args": {}})", malformed},
        {R"({"command": "read_project_tree", "args": {"content": ")" +
             std::string(max_json_input_bytes, 'a') + "\"}}",
         std::string(too_large_message)},
    };
    for (const auto& [text, expected] : cases) {
        const auto message = decode_message(text);
        ASSERT_FALSE(message.has_value()) << text.substr(0, 80);
        EXPECT_EQ(message.error(), expected) << text.substr(0, 80);
    }
    // The largest legitimate save, every byte escaped, still decodes.
    std::string content;
    for (std::size_t i = 0; i < project::kPreviewCap; ++i) content += "\\u0001";
    const auto largest = decode_message(
        R"({"command": "write_file_text", "args": {"rootPath": "/p", "relativePath": "a", )"
        R"("expectedVersion": "v", "content": ")" + content + "\"}}");
    EXPECT_TRUE(largest.has_value());
    // NUL in keys and names decodes; the command table answers for it.
    const auto nul = decode_message(R"({"command": "read\u0000", "args": {"a\u0000": "b"}})");
    ASSERT_TRUE(nul.has_value());
    // The length 5 keeps the embedded NUL, which a plain literal would cut off.
    EXPECT_EQ(nul->command, std::string("read\0", 5));
}

}  // namespace
}  // namespace tessarel::host::bridge
