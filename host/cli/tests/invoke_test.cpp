// The command conventions through the real executable: `tessarel invoke COMMAND [JSON|-]`.
#include <fcntl.h>
#include <stdlib.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// environ is passed to posix_spawn so that the child inherits the test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Holds one run of the executable. status is the exit code, 128 plus the signal number when the
// child was killed, or -1 when spawning failed. out and err hold everything the child wrote.
struct Answer {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the bytes exactly in binary mode. The temporary stream flushes and closes at the end of
// the statement.
void spit(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class Invoke : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tessarel-invoke-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        work_ = pattern;
        fs::create_directories(project() / "src");
        spit(project() / "src" / "main.cpp", "int main() {}\n");
        spit(project() / "README.md", "# hi\r\n");
    }
    void TearDown() override { fs::remove_all(work_); }

    fs::path project() const { return work_ / "proj"; }
    // The project path as an escaped JSON string literal, ready to splice into argument text.
    std::string root_json() const { return nlohmann::json(project().string()).dump(); }

    // Runs the executable with `args` after "invoke", `input` on standard input (or the file
    // `stdin_path`), in the folder `cwd` when one is given.
    Answer invoke(const std::vector<std::string>& args, const std::string& input = "",
                  const fs::path& cwd = {}, const fs::path& stdin_path = {}) {
        // The input is always written to a file and opened as standard input, so an empty input
        // gives the child end of file rather than a terminal.
        spit(work_ / "in", input);
        std::vector<std::string> words{TESSAREL_EXECUTABLE, "invoke"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // A stdin_path such as a terminal replica replaces the input file, which is still written
        // but not used.
        const fs::path in = stdin_path.empty() ? work_ / "in" : stdin_path;
        posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY | O_NOCTTY, 0);
        // The change of folder happens in the child before exec, so the test process keeps its own
        // current folder.
        if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&files, cwd.c_str());
        // Output goes to files rather than pipes, so a large answer cannot block the child while
        // the test waits in waitpid.
        posix_spawn_file_actions_addopen(&files, 1, (work_ / "out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, (work_ / "err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        Answer answer;
        // posix_spawn does not search PATH, so argv[0] must be the executable's full path. If
        // spawning fails, status stays -1 and out and err are read from whatever the files hold.
        if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            answer.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&files);
        answer.out = slurp(work_ / "out");
        answer.err = slurp(work_ / "err");
        return answer;
    }

    fs::path work_;
};

// The same arguments given as a word, piped in, or piped in after "-" produce byte-identical
// answers.
TEST_F(Invoke, TreeFromTheArgumentStandardInputOrDash) {
    const std::string args = R"({"rootPath":)" + root_json() + "}";
    const Answer from_argument = invoke({"read_project_tree", args});
    ASSERT_EQ(from_argument.status, 0) << from_argument.err;
    EXPECT_EQ(invoke({"read_project_tree"}, args).out, from_argument.out);
    EXPECT_EQ(invoke({"read_project_tree", "-"}, args).out, from_argument.out);

    const auto tree = nlohmann::ordered_json::parse(from_argument.out);
    // The top level holds the folder src first and README.md second, and only the folder carries
    // "children".
    ASSERT_EQ(tree.size(), 2u);
    const auto& src = tree[0];
    EXPECT_EQ(
        src.dump(),
        nlohmann::ordered_json::parse(
            R"({"name":"src","absolutePath":)" +
            nlohmann::json((project() / "src").string()).dump() +
            R"(,"relativePath":"src","isDirectory":true,"children":[{"name":"main.cpp","absolutePath":)" +
            nlohmann::json((project() / "src/main.cpp").string()).dump() +
            R"(,"relativePath":"src/main.cpp","isDirectory":false}]})")
            .dump());
    EXPECT_FALSE(tree[1].contains("children"));
}

// Names that are not valid UTF-8 come back as lone surrogates, one for each stray byte, so that
// no two nodes share a relative path; such a path handed back is refused before any file work,
// so it can never reach another file (here the real bad\uFFFD.txt).
TEST_F(Invoke, NamesThatAreNotUtf8NeverShareAPathAndReachNoOtherFile) {
    // Three names share the same prefix and suffix and differ only in the bytes between them. Two
    // of these are not UTF-8 and one is.
    spit(project() / "bad\xff.txt", "ff");
    spit(project() / "bad\xfe.txt", "fe");
    spit(project() / "bad\xef\xbf\xbd.txt", "real");
    fs::create_directories(project() / "d\xe9");
    spit(project() / "d\xe9" / "inner.txt", "inner");
    const Answer tree = invoke({"read_project_tree", R"({"rootPath":)" + root_json() + "}"});
    ASSERT_EQ(tree.status, 0) << tree.err;
    for (const std::string path : {R"("relativePath":"bad\udcff.txt")",
                                   R"("relativePath":"bad\udcfe.txt")",
                                   "\"relativePath\":\"bad\xef\xbf\xbd.txt\"",
                                   R"("relativePath":"d\udce9")",
                                   R"("relativePath":"d\udce9/inner.txt")"}) {
        EXPECT_NE(tree.out.find(path), std::string::npos) << path << "\n" << tree.out;
    }
    // Sending back a lone surrogate escape is refused as invalid JSON with status 2, so it is
    // never turned into a file name.
    for (const std::string path : {R"("bad\udcff.txt")", R"("d\udce9/inner.txt")"}) {
        const Answer preview = invoke({"read_file_preview", R"({"rootPath":)" + root_json() +
                                                                R"(,"relativePath":)" + path + "}"});
        EXPECT_EQ(preview.status, 2) << path << preview.out;
        EXPECT_NE(preview.err.find("not valid JSON"), std::string::npos) << preview.err;
    }
}

// Keys must be exact camelCase, a non-string value is refused with status 1, and unknown keys are
// ignored, so the answer matches the plain call.
TEST_F(Invoke, ArgumentKeysAreExactCamelCaseStrings) {
    const Answer snake = invoke({"read_project_tree", R"({"root_path":)" + root_json() + "}"});
    EXPECT_EQ(snake.status, 1);
    EXPECT_EQ(nlohmann::json::parse(snake.out),
              "Invalid arguments for command read_project_tree: key rootPath is missing.");
    const Answer number = invoke({"read_project_tree", R"({"rootPath": 7})"});
    EXPECT_EQ(number.status, 1);
    EXPECT_EQ(nlohmann::json::parse(number.out),
              "Invalid arguments for command read_project_tree: key rootPath must be a string.");
    const Answer extra =
        invoke({"read_project_tree", R"({"extra": [1], "rootPath":)" + root_json() + "}"});
    EXPECT_EQ(extra.status, 0);
    EXPECT_EQ(extra.out, invoke({"read_project_tree", R"({"rootPath":)" + root_json() + "}"}).out);
}

// With the default or "names", build and .git are hidden by fixed name and run.log is shown. With
// "git", .gitignore hides run.log and build is shown. .git stays hidden in both modes, and folders
// come first.
TEST_F(Invoke, IgnoreRulesChoosesBetweenTheFixedNamesAndGitsRules) {
    fs::create_directories(project() / ".git" / "objects");
    spit(project() / ".git" / "HEAD", "ref: refs/heads/main\n");
    spit(project() / ".gitignore", "*.log\n");
    spit(project() / "run.log", "");
    fs::create_directories(project() / "build");
    spit(project() / "build" / "out.txt", "");
    const auto names_of = [&](const std::string& extra) {
        const Answer answer =
            invoke({"read_project_tree", R"({"rootPath":)" + root_json() + extra + "}"});
        EXPECT_EQ(answer.status, 0) << answer.out;
        std::vector<std::string> names;
        for (const auto& node : nlohmann::json::parse(answer.out)) names.push_back(node["name"]);
        return names;
    };
    const std::vector<std::string> fixed = {"src", ".gitignore", "README.md", "run.log"};
    EXPECT_EQ(names_of(""), fixed);
    EXPECT_EQ(names_of(R"(,"ignoreRules":"names")"), fixed);
    EXPECT_EQ(names_of(R"(,"ignoreRules":"git")"),
              (std::vector<std::string>{"build", "src", ".gitignore", "README.md"}));
}

TEST_F(Invoke, ArgumentErrorsComeBeforeAnyFileWork) {
    // The key that would write comes last; the missing one stops the call and nothing changes.
    const Answer run =
        invoke({"write_file_text", R"({"rootPath":)" + root_json() +
                                       R"(,"relativePath":"README.md","content":"gone"})"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(nlohmann::json::parse(run.out),
              "Invalid arguments for command write_file_text: key expectedVersion is missing.");
    // README.md still holds its original bytes, CR/LF included.
    EXPECT_EQ(slurp(project() / "README.md"), "# hi\r\n");
}

// Standard output is exactly one JSON string followed by a newline.
TEST_F(Invoke, FailuresAreOneJsonStringAndExitOne) {
    const Answer missing = invoke({"read_project_tree", R"({"rootPath":"/nonexistent/tessarel"})"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "\"Project folder does not exist.\"\n");
    const Answer picker = invoke({"select_project_root", R"({"ignored": true})"});
    EXPECT_EQ(picker.status, 1);
    EXPECT_TRUE(nlohmann::json::parse(picker.out)
                    .get<std::string>()
                    .starts_with("Choosing a project folder needs the application window"));
}

TEST_F(Invoke, PreviewAndSaveRoundTripThroughStandardInput) {
    const std::string file = R"({"rootPath":)" + root_json() + R"(,"relativePath":"README.md")";
    const Answer read = invoke({"read_file_preview", file + "}"});
    ASSERT_EQ(read.status, 0) << read.err;
    // ordered_json keeps the keys in the order they were written, so the key order of the answer
    // is checked too.
    const auto preview = nlohmann::ordered_json::parse(read.out);
    std::vector<std::string> keys;
    for (const auto& item : preview.items()) keys.push_back(item.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"relativePath", "content", "byteLength", "isTruncated",
                                        "version", "lineSeparator", "canEdit"}));
    EXPECT_TRUE(preview["byteLength"].is_number_integer());
    EXPECT_EQ(preview["lineSeparator"], "\r\n");

    const std::string text(200000, 'x');  // longer than a comfortable command line argument
    const std::string save = file + R"(,"content":)" + nlohmann::json(text).dump() +
                             R"(,"expectedVersion":)" + preview["version"].dump() + "}";
    const Answer saved = invoke({"write_file_text"}, save);
    ASSERT_EQ(saved.status, 0) << saved.out << saved.err;
    EXPECT_EQ(nlohmann::json::parse(saved.out)["byteLength"], 200000);
    EXPECT_EQ(slurp(project() / "README.md"), text);
    const Answer stale = invoke({"write_file_text", "-"}, save);
    EXPECT_EQ(stale.status, 1);
    EXPECT_EQ(nlohmann::json::parse(stale.out), "File changed on disk. Reload before saving.");
}

// Usage errors leave standard output empty. In the last case standard input is empty, and empty
// text is not valid JSON.
TEST_F(Invoke, UsageErrorsExitTwoOnStandardError) {
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string says;
    } cases[] = {
        {{"read_everything", "{}"}, "", "unknown command 'read_everything'"},
        {{}, "", "no command given"},
        {{"read_project_tree", "{}", "{}"}, "", "too many arguments"},
        {{"read_project_tree", "{not json"}, "", "not valid JSON"},
        {{"read_project_tree"}, "", "not valid JSON"},
    };
    for (const auto& c : cases) {
        const Answer run = invoke(c.args, c.input);
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_EQ(run.out, "") << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

// Whatever the bytes, an answer with the usual exit code and never a signal.
TEST_F(Invoke, EveryMalformedInputIsAnsweredNeverAborted) {
    const std::string root = root_json();
    // 10000 levels, far past the limit of 32 named in the message.
    const std::string deep = std::string(10000, '[') + std::string(10000, ']');
    // The escaped NUL parses, so the command itself refuses the path with status 1 and a message
    // starting "Project".
    const std::string nul_root = R"({"rootPath": ")" + project().string() + R"(\u0000/../x"})";
    const struct {
        std::string input;
        int status;
        std::string says;  // in standard error for usage errors, in the answer otherwise
    } cases[] = {
        {R"({"rootPath": )" + root + R"(, "x": 1e400})", 2, "number overflow"},
        {R"({"rootPath": )" + root + R"(, "x": -1e99999})", 2, "number overflow"},
        {R"({"rootPath": 1e400})", 2, "number overflow"},
        {R"({"rootPath": )" + root + R"(, "x": )" + deep + "}", 2, "nested deeper than 32"},
        {std::string(3 * 1024 * 1024, ' ') + "{}", 2, "larger than"},
        {R"({"rootPath": )" + root + ", \"x\": \"" + std::string(4 * 1024 * 1024, 'a') + "\"}", 2,
         "larger than"},
        {"{\"rootPath\": \"/tmp/bad\xff\"}", 2, "not valid JSON"},
        {"{\"root\xfePath\": " + root + "}", 2, "not valid JSON"},
        {std::string("{\"rootPath\": \"/tmp/a\0b\"}", 24), 2, "not valid JSON"},
        {nul_root, 1, "\"Project "},
        {R"({"rootPath": )" + root + R"(, "a\u0000b": 1})", 0, "\"relativePath\""},
        {R"({"rootPath": "\ud800"})", 2, "not valid JSON"},
    };
    for (const auto& c : cases) {
        const Answer run = invoke({"read_project_tree", "-"}, c.input);
        const auto label = c.input.substr(0, 80);
        EXPECT_EQ(run.status, c.status) << label << "\n" << run.err;
        // A usage error's text is on standard error, while a command's answer or failure is on
        // standard output.
        const std::string& said = c.status == 2 ? run.err : run.out;
        EXPECT_NE(said.find(c.says), std::string::npos) << label << "\n" << said;
    }
}

// The full command list appears both for --help, on standard output with status 0, and for a bare
// invoke, on standard error with status 2.
TEST_F(Invoke, HelpListsEveryCommandWithItsKeys) {
    const Answer help = invoke({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    const Answer bare = invoke({});
    EXPECT_EQ(bare.status, 2);
    for (const std::string_view line :
         {"read_project_tree rootPath, optional ignoreRules=names|git (default names), optional scanId, "
          "optional answerForm=json|compact (default json), optional levels=all|1|2 (default all)\n",
          "read_file_preview rootPath relativePath\n", "read_scan_progress scanId\n", "cancel_scan scanId\n",
          "write_file_text rootPath relativePath content expectedVersion\n",
          "select_project_root optional nearFolder\n"}) {
        EXPECT_NE(help.out.find(line), std::string::npos) << help.out;
        EXPECT_NE(bare.err.find(line), std::string::npos) << bare.err;
    }
}

TEST_F(Invoke, FailuresAlsoGoToStandardError) {
    const Answer missing = invoke({"read_project_tree", R"({"rootPath":"/nonexistent/tessarel"})"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "tessarel invoke: Project folder does not exist.\n");
}

// Three spellings of the same relative root, run from work_, all reach proj. The tree's
// absolutePath shows that the resolved absolute path is used.
TEST_F(Invoke, RelativeRootPathIsTakenFromTheCurrentFolder) {
    for (const std::string& root :
         std::vector<std::string>{"proj", "./proj/", "../" + work_.filename().string() + "/proj"}) {
        const Answer run = invoke({"read_file_preview",
                                   R"({"rootPath":)" + nlohmann::json(root).dump() +
                                       R"(,"relativePath":"src/main.cpp"})"},
                                  "", work_);
        ASSERT_EQ(run.status, 0) << root << run.out;
        EXPECT_EQ(nlohmann::json::parse(run.out)["relativePath"], "src/main.cpp");
    }
    const Answer tree = invoke({"read_project_tree", R"({"rootPath":"proj"})"}, "", work_);
    ASSERT_EQ(tree.status, 0) << tree.out;
    EXPECT_EQ(nlohmann::json::parse(tree.out)[0]["absolutePath"], (project() / "src").string());
}

TEST_F(Invoke, OnATerminalWithNothingGivenSaysWhatItExpects) {
    // A pseudo-terminal replica as standard input makes isatty true in the child, which a plain
    // file cannot do.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const fs::path replica = ptsname(terminal);
    const Answer tree = invoke({"read_project_tree"}, "", {}, replica);
    EXPECT_EQ(tree.status, 2);
    EXPECT_NE(tree.err.find("read_project_tree expects its arguments as one JSON object"),
              std::string::npos)
        << tree.err;
    // A command without arguments needs none.
    const Answer picker = invoke({"select_project_root"}, "", {}, replica);
    EXPECT_EQ(picker.status, 1);
    EXPECT_NE(picker.err.find("needs the application window"), std::string::npos) << picker.err;
    // The replica was opened by each child in turn, so only the controlling side opened here needs
    // closing.
    close(terminal);
}

}  // namespace
