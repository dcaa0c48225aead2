// The command table as the window bridge uses it: decoding, jobs and the folder picker contract.
#include "commands/command_table.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

namespace tessarel::host {
namespace {

using Picked = std::expected<std::optional<std::string>, std::string>;

// The picker ignores the folder it is handed and always returns `picked`, so each test fixes the
// picker's answer up front.
CommandContext picking(Picked picked) {
    return CommandContext{[picked](const std::string&) { return picked; }};
}

// Decodes and runs in one step; a decoding failure is prefixed with "decoding: " so a test can
// tell it apart from an error the job itself returned.
CommandOutcome run(std::string_view name, const nlohmann::json& args,
                   const CommandContext& context = {}) {
    auto job = prepare_command(name, args, context);
    if (!job) return std::unexpected("decoding: " + job.error());
    return (*job)();
}

TEST(CommandTable, KnowsExactlyTheFourCommands) {
    for (const char* name :
         {"read_project_tree", "read_file_preview", "write_file_text", "select_project_root"}) {
        EXPECT_TRUE(is_command(name)) << name;
    }
    // Names match exactly: an empty name, a different case, a trailing space and camel case are
    // all refused, and prepare_command gives no job for any of them.
    for (const char* name : {"", "Read_project_tree", "read_project_tree ", "readProjectTree"}) {
        EXPECT_FALSE(is_command(name)) << name;
        EXPECT_FALSE(prepare_command(name, nlohmann::json::object(), {}));
    }
}

TEST(CommandTable, DecodesKeysInOrderAndNamesTheFirstBadOne) {
    const auto error = [](std::string_view name, const nlohmann::json& args) {
        auto job = prepare_command(name, args, {});
        return job ? std::string("decoded") : job.error();
    };
    // Only the first problem is reported. rootPath is checked before relativePath, so its absence
    // is named even though relativePath also has the wrong type.
    EXPECT_EQ(error("read_file_preview", {{"relativePath", 1}}),
              "Invalid arguments for command read_file_preview: key rootPath is missing.");
    EXPECT_EQ(
        error("read_file_preview", {{"rootPath", "/p"}, {"relativePath", nullptr}}),
        "Invalid arguments for command read_file_preview: key relativePath must be a string.");
    EXPECT_EQ(
        error("write_file_text", {{"rootPath", "/p"}, {"relativePath", "a"}, {"content", ""}}),
        "Invalid arguments for command write_file_text: key expectedVersion is missing.");
    // An array instead of an object decodes as if every key were absent, so the first key is
    // reported missing.
    EXPECT_EQ(error("read_project_tree", nlohmann::json::array({"/p"})),
              "Invalid arguments for command read_project_tree: key rootPath is missing.");
    // select_project_root decodes even from a bare string, because its only key, nearFolder, is
    // optional.
    EXPECT_EQ(error("select_project_root", "anything"), "decoded");
}

TEST(CommandTable, IgnoreRulesIsOptionalAndTakesOnlyItsTwoValues) {
    const auto error = [](const nlohmann::json& args) {
        auto job = prepare_command("read_project_tree", args, {});
        return job ? std::string("decoded") : job.error();
    };
    EXPECT_EQ(error({{"rootPath", "/p"}}), "decoded");
    EXPECT_EQ(error({{"rootPath", "/p"}, {"ignoreRules", "git"}}), "decoded");
    EXPECT_EQ(error({{"rootPath", "/p"}, {"ignoreRules", "names"}}), "decoded");
    // A string of the wrong value and a value of the wrong type give different messages; the value
    // match is case-sensitive.
    EXPECT_EQ(error({{"rootPath", "/p"}, {"ignoreRules", "Git"}}),
              "Invalid arguments for command read_project_tree: key ignoreRules must be \"names\" "
              "or \"git\".");
    EXPECT_EQ(error({{"rootPath", "/p"}, {"ignoreRules", true}}),
              "Invalid arguments for command read_project_tree: key ignoreRules must be a string.");
    // A valid ignoreRules does not excuse a missing rootPath.
    EXPECT_EQ(error({{"ignoreRules", "git"}}),
              "Invalid arguments for command read_project_tree: key rootPath is missing.");
}

TEST(CommandTable, SelectProjectRootAnswersThePickersChoice) {
    EXPECT_EQ(
        run("select_project_root", {{"x", 1}}, picking(std::optional<std::string>("/home/u/p"))),
        "\"/home/u/p\"");
    EXPECT_EQ(run("select_project_root", {}, picking(std::optional<std::string>("/p/bad\xFF"))),
              "\"/p/bad\xEF\xBF\xBD\"");
    // A cancelled pick answers JSON null, while a picker error becomes the outcome's error text
    // unchanged.
    EXPECT_EQ(run("select_project_root", {}, picking(std::nullopt)), "null");
    EXPECT_EQ(
        run("select_project_root", {}, picking(std::unexpected("Not a local folder."))).error(),
        "Not a local folder.");
    // With a default-constructed context the command gives no answer, only an error.
    EXPECT_FALSE(run("select_project_root", {}));
}

TEST(CommandTable, SelectProjectRootHandsThePickerTheLastProject) {
    std::string near = "not called";
    const CommandContext recording{[&near](const std::string& folder) -> Picked {
        near = folder;
        return std::nullopt;
    }};
    // The picker receives nearFolder as given, and an empty string when the key is absent.
    EXPECT_EQ(run("select_project_root", {{"nearFolder", "/home/u/proj"}}, recording), "null");
    EXPECT_EQ(near, "/home/u/proj");
    EXPECT_EQ(run("select_project_root", {}, recording), "null");
    EXPECT_EQ(near, "");
    // A non-string nearFolder fails at decoding, as the "decoding: " prefix from run shows, before
    // the picker could be reached.
    EXPECT_EQ(run("select_project_root", {{"nearFolder", 7}}, recording).error(),
              "decoding: Invalid arguments for command select_project_root: key nearFolder must "
              "be a string.");
}

TEST(CommandTable, JobsOwnTheirArgumentsAndRunOnAnyThread) {
    // The arguments go out of scope before the job runs on another thread, so this passes only if
    // the job keeps its own copy of them.
    auto job = [] {
        const nlohmann::json args = {{"rootPath", "/nonexistent/tessarel"}};
        return prepare_command("read_project_tree", args, {});
    }();
    ASSERT_TRUE(job);
    CommandOutcome outcome;
    std::thread([&] { outcome = (*job)(); }).join();
    // A missing root is a job error, not a decoding error: the path is only looked at when the job
    // runs.
    EXPECT_EQ(outcome.error(), "Project folder does not exist.");
}

TEST(CommandTable, AStrayExceptionBecomesTheMessage) {
    // An exception thrown inside the picker does not escape the job; its what() text becomes the
    // outcome's error.
    const CommandContext throwing{[](const std::string&) -> Picked { throw std::runtime_error("picker broke"); }};
    EXPECT_EQ(run("select_project_root", {}, throwing).error(), "picker broke");
}

}  // namespace
}  // namespace tessarel::host
