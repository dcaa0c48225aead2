/*
 * Tests parse_command_line against the fixed cwd /home/me/work, so expected folders are plain
 * strings. Because the parser does not touch the disk, none of these paths need to exist.
 */
#include "cli/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarel::host {
namespace {

std::expected<CommandLine, std::string> parse(std::vector<std::string> words) {
    std::vector<char*> args;
    // The pointers point into words, which is neither resized nor destroyed before
    // parse_command_line returns.
    for (auto& word : words) args.push_back(word.data());
    return parse_command_line(args, "/home/me/work");
}

// The "--" case shows that a dash-led name is a folder once options end, and "-" alone is always a
// folder. A trailing slash is dropped everywhere except on "/".
TEST(CommandLine, FolderIsResolvedAgainstTheCurrentFolder) {
    const struct {
        std::vector<std::string> args;
        std::string folder;
    } cases[] = {
        {{"proj"}, "/home/me/work/proj"},
        {{"./proj/"}, "/home/me/work/proj"},
        {{"../other"}, "/home/me/other"},
        {{"/abs/path/"}, "/abs/path"},
        {{"/"}, "/"},
        {{"--", "--odd-name"}, "/home/me/work/--odd-name"},
        {{"-"}, "/home/me/work/-"},
    };
    for (const auto& c : cases) {
        const auto line = parse(c.args);
        ASSERT_TRUE(line.has_value()) << c.args[0] << ": " << line.error();
        EXPECT_EQ(line->action, LaunchAction::run);
        EXPECT_EQ(line->options.folder, std::filesystem::path(c.folder)) << c.args[0];
    }
    EXPECT_EQ(parse({})->options.folder, std::nullopt);
}

// Options may come before or after the folder, in either spelling, and "runs/a/" loses its
// trailing slash.
TEST(CommandLine, OptionsInBothSpellings) {
    for (const auto& args : {std::vector<std::string>{"--data-dir=runs/a", "--automation", "p"},
                             std::vector<std::string>{"p", "--data-dir", "runs/a/", "--automation"}}) {
        const auto line = parse(args);
        ASSERT_TRUE(line.has_value()) << line.error();
        EXPECT_EQ(line->options.data_dir, std::filesystem::path("/home/me/work/runs/a"));
        EXPECT_TRUE(line->options.automation);
        EXPECT_EQ(line->options.folder, std::filesystem::path("/home/me/work/p"));
    }
}

// "--version" after a folder still chooses the version action, and "-h" overrides "--version" in
// either position.
TEST(CommandLine, HelpWinsOverVersionWhichWinsOverRunning) {
    EXPECT_EQ(parse({"--version"})->action, LaunchAction::version);
    EXPECT_EQ(parse({"p", "--version"})->action, LaunchAction::version);
    EXPECT_EQ(parse({"--version", "-h"})->action, LaunchAction::help);
    EXPECT_EQ(parse({"--help", "--version"})->action, LaunchAction::help);
    EXPECT_EQ(version_text(), "Tessarel 0.1.0\n");
    EXPECT_NE(help_text().find("invoke"), std::string::npos);
}

// Messages are compared in full, down to the final period. An empty folder word gets its own
// message rather than resolving to cwd.
TEST(CommandLine, WrongArgumentsAreNamed) {
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--frobnicate"}, "unknown option --frobnicate."},
        {{"-x"}, "unknown option -x."},
        {{"a", "b"}, "only one folder can be opened; b is one too many."},
        {{"--data-dir"}, "--data-dir needs a folder."},
        {{"--data-dir="}, "--data-dir needs a folder."},
        {{""}, "the folder argument is empty."},
    };
    for (const auto& c : cases) {
        const auto line = parse(c.args);
        ASSERT_FALSE(line.has_value()) << c.says;
        EXPECT_EQ(line.error(), c.says);
    }
}

}  // namespace
}  // namespace tessarel::host
