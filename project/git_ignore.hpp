// Git's ignore patterns: the glob match Git uses, and the patterns of one ignore file with Git's
// precedence inside it (the last matching line decides, "!" re-includes).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessarel::project {

// Git's glob match of `pattern` against all of `text`. With `pathname`, "*", "?" and "[...]"
// never match "/", and "**" between slashes (or at either end) matches any number of folders.
bool git_wildmatch(std::string_view pattern, std::string_view text, bool pathname);

enum class IgnoreMatch : std::uint8_t { none, ignored, included };

class IgnorePatterns {
  public:
    IgnorePatterns() = default;
    // The patterns of one ignore file. `base` is the folder holding it, relative to the work
    // tree: "" for the top or for files outside the tree, otherwise ending in "/". The text is
    // taken as bytes (Git reads no encoding): invalid UTF-8 simply matches nothing unusual.
    static IgnorePatterns parse(std::string_view text, std::string base);

    bool empty() const { return patterns_.empty(); }

    // What the last matching pattern says about `path` (relative to the work tree, no trailing
    // "/"), whose own name starts at `name_start`.
    IgnoreMatch match(std::string_view path, std::size_t name_start, bool is_directory) const;

  private:
    struct Pattern {
        std::string text;              // without "!", without the trailing "/"
        std::uint32_t literal_prefix;  // bytes before the first wildcard or backslash
        bool negative;
        bool directory_only;  // written with a trailing "/"
        bool name_only;       // no "/" inside: matches the name at any depth
        bool ends_with;       // "*" and a literal: a suffix test
    };

    bool matches(const Pattern& pattern, std::string_view path, std::size_t name_start) const;
    void index_by_last_byte();

    std::string base_;
    std::vector<Pattern> patterns_;
    // A pattern that ends in a plain byte matches only paths that end in it. For each last byte,
    // the patterns that may match, last first; left empty for short lists.
    std::shared_ptr<const std::array<std::vector<std::uint32_t>, 256>> by_last_byte_;
};

}  // namespace tessarel::project
