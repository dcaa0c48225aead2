// The glob match follows Git's own rules case by case (including its early aborts, which decide
// the answer for patterns such as "a/**/b" against deep paths), so that a pattern means here
// exactly what `git check-ignore` says it means.
#include "project/git_ignore.hpp"

#include <cstring>

namespace tessarel::project {
namespace {

using Byte = unsigned char;

// kAbortAll means no later start in the text can match, so every enclosing star gives up;
// kAbortToStarStar means a single star was stopped by a "/" and only an enclosing "**" may keep
// trying past it.
enum Outcome { kMatch, kNoMatch, kAbortAll, kAbortToStarStar };

// Bytes that start a wildcard or an escape; every other byte is taken literally by the fast paths.
bool is_glob_special(Byte c) {
    return c == '*' || c == '?' || c == '[' || c == '\\';
}

bool in_range(Byte c, Byte low, Byte high) {
    return c >= low && c <= high;
}

// The POSIX classes of "[[:name:]]", ASCII only as in Git. Unknown names abort the match.
int class_match(std::string_view name, Byte c) {
    const bool upper = in_range(c, 'A', 'Z');
    const bool lower = in_range(c, 'a', 'z');
    const bool digit = in_range(c, '0', '9');
    const bool alpha = upper || lower;
    const bool graph = in_range(c, 0x21, 0x7e);
    if (name == "alnum") return alpha || digit;
    if (name == "alpha") return alpha;
    if (name == "blank") return c == ' ' || c == '\t';
    if (name == "cntrl") return c < 0x20 || c == 0x7f;
    if (name == "digit") return digit;
    if (name == "graph") return graph;
    if (name == "lower") return lower;
    if (name == "print") return graph || c == ' ';
    if (name == "punct") return graph && !alpha && !digit;
    if (name == "space") return c == ' ' || in_range(c, '\t', '\r');
    if (name == "upper") return upper;
    if (name == "xdigit") return digit || in_range(c, 'a', 'f') || in_range(c, 'A', 'F');
    // Minus one lets bracket tell an unknown class from a plain miss.
    return -1;
}

class Glob {
  public:
    Glob(std::string_view pattern, std::string_view text, bool pathname)
        : pattern_end_(reinterpret_cast<const Byte*>(pattern.data()) + pattern.size()),
          text_end_(reinterpret_cast<const Byte*>(text.data()) + text.size()),
          pathname_(pathname) {}

    int run(const Byte* p, const Byte* t) const;

  private:
    // Past either end these answer 0, which the matcher takes as its end mark; a zero byte inside
    // the text reads the same way.
    Byte at_p(const Byte* p) const { return p < pattern_end_ ? *p : 0; }
    Byte at_t(const Byte* t) const { return t < text_end_ ? *t : 0; }
    const Byte* find_slash(const Byte* t) const {
        return t < text_end_ ? static_cast<const Byte*>(std::memchr(t, '/', text_end_ - t))
                             : nullptr;
    }
    int star(const Byte*& p, const Byte*& t, Byte t_ch, const Byte* start) const;
    int bracket(const Byte*& p, Byte t_ch) const;

    const Byte* pattern_end_;
    const Byte* text_end_;
    // When set, "?", brackets and a single "*" never match "/".
    bool pathname_;
};

// Outside the Outcome values 0 to 3.
constexpr int kContinue = -1;

int Glob::run(const Byte* p, const Byte* t) const {
    const Byte* const start = p;
    // Both cursors step together; star and bracket move them further through their reference
    // parameters.
    for (; p < pattern_end_; ++t, ++p) {
        Byte p_ch = *p;
        const Byte t_ch = at_t(t);
        // Text used up with pattern left: only a star can still match the empty rest, and no later
        // start can do better, hence the full abort.
        if (t_ch == 0 && p_ch != '*') return kAbortAll;
        switch (p_ch) {
            case '\\':
                // A backslash at the pattern's end gives 0, which never equals t_ch here, so such
                // a pattern matches nothing.
                p_ch = at_p(++p);
                [[fallthrough]];
            default:
                if (t_ch != p_ch) return kNoMatch;
                break;
            case '?':
                if (pathname_ && t_ch == '/') return kNoMatch;
                break;
            case '*':
                if (const int r = star(p, t, t_ch, start); r != kContinue) return r;
                break;
            case '[':
                if (const int r = bracket(p, t_ch); r != kContinue) return r;
                break;
        }
    }
    // E.g. "ab" against "abc" ends with "c" left over: kNoMatch.
    return t < text_end_ ? kNoMatch : kMatch;
}

// `p` is on the first "*". Answers an outcome, or kContinue with `p` and `t` on the last
// pattern and text byte consumed.
int Glob::star(const Byte*& p, const Byte*& t, Byte t_ch, const Byte* start) const {
    bool match_slash;
    // Two or more stars form "**"; `before` is the byte ahead of the first star.
    if (at_p(++p) == '*') {
        const Byte* const before = p - 2;
        while (at_p(++p) == '*') {
        }
        const Byte next = at_p(p);
        // A "**" crosses folders only when it fills a whole path component: at the pattern start
        // or after "/", and followed by the end or a "/" (escaped or not). Otherwise, as in
        // "a**b", it acts as one star.
        if ((before < start || *before == '/') &&
            (next == 0 || next == '/' || (next == '\\' && at_p(p + 1) == '/'))) {
            // "**/" may match no folder at all: try the rest right here first.
            if (next == '/' && run(p + 1, t) == kMatch) return kMatch;
            match_slash = true;
        } else {
            match_slash = false;
        }
    } else {
        // A single star crosses "/" only outside path mode.
        match_slash = !pathname_;
    }
    if (at_p(p) == 0) {
        // A trailing "**" matches everything; a trailing "*" only the rest of this name.
        if (!match_slash && find_slash(t)) return kNoMatch;
        return kMatch;
    }
    if (!match_slash && at_p(p) == '/') {
        // One "*" and a "/" match the rest of this name.
        const Byte* slash = find_slash(t);
        if (!slash) return kNoMatch;
        t = slash;
        return kContinue;
    }
    // Otherwise the rest of the pattern is tried at every text position, starting with an empty
    // star.
    for (;;) {
        if (t_ch == 0) break;
        // Before a literal, skip straight to where that literal occurs.
        if (!is_glob_special(at_p(p))) {
            const Byte literal = at_p(p);
            // The scan halts at a "/" that a single star may not cross.
            while ((t_ch = at_t(t)) != 0 && (match_slash || t_ch != '/')) {
                if (t_ch == literal) break;
                ++t;
            }
            // Stopped by a "/": an enclosing "**" may still match past it. At the end of the
            // text no later start can match.
            if (t_ch != literal) return t_ch == '/' ? kAbortToStarStar : kAbortAll;
        }
        const int matched = run(p, t);
        if (matched != kNoMatch) {
            // Only "**" absorbs kAbortToStarStar and keeps moving; a single star passes it up, as
            // it does every abort.
            if (!match_slash || matched != kAbortToStarStar) return matched;
        } else if (!match_slash && t_ch == '/') {
            // A miss at a "/" the single star cannot step over ends its tries, and an enclosing
            // "**" may go on.
            return kAbortToStarStar;
        }
        t_ch = at_t(++t);
    }
    // The text ran out with no match at any start.
    return kAbortAll;
}

// `p` is on the "[". Answers kNoMatch or an abort, or kContinue with `p` on the closing "]".
int Glob::bracket(const Byte*& p, Byte t_ch) const {
    Byte p_ch = at_p(++p);
    // "[^" is read as "[!".
    if (p_ch == '^') p_ch = '!';
    const bool negated = p_ch == '!';
    if (negated) p_ch = at_p(++p);
    Byte previous = 0;
    bool matched = false;
    do {
        if (p_ch == 0) return kAbortAll;
        if (p_ch == '\\') {
            p_ch = at_p(++p);
            if (p_ch == 0) return kAbortAll;
            if (t_ch == p_ch) matched = true;
        } else if (p_ch == '-' && previous && at_p(p + 1) && at_p(p + 1) != ']') {
            p_ch = at_p(++p);
            if (p_ch == '\\') {
                p_ch = at_p(++p);
                if (p_ch == 0) return kAbortAll;
            }
            // E.g. "[a-f]" with t_ch 'c': previous 'a', p_ch 'f', and 'a' <= 'c' <= 'f'.
            if (t_ch <= p_ch && t_ch >= previous) matched = true;
            p_ch = 0;  // a range is never the start of another
        } else if (p_ch == '[' && at_p(p + 1) == ':') {
            // `name` points past "[:"; the scan runs to the next "]".
            const Byte* const name = p += 2;
            while ((p_ch = at_p(p)) != 0 && p_ch != ']') ++p;
            if (p_ch == 0) return kAbortAll;
            // Leaves out the ":" before "]"; e.g. "[[:digit:]]" scans "digit:" up to "]", length
            // 5.
            const long length = p - name - 1;
            if (length < 0 || p[-1] != ':') {
                // No ":]": the "[" is an ordinary member.
                p = name - 2;
                p_ch = '[';
                if (t_ch == p_ch) matched = true;
                continue;
            }
            const int in_class =
                class_match(std::string_view(reinterpret_cast<const char*>(name), length), t_ch);
            // An unknown class name aborts the whole match, not just this bracket.
            if (in_class < 0) return kAbortAll;
            if (in_class) matched = true;
            p_ch = 0;
        } else if (t_ch == p_ch) {
            matched = true;
        }
    } while (previous = p_ch, (p_ch = at_p(++p)) != ']');
    // With negation a match must fail; in path mode no bracket matches "/".
    if (matched == negated || (pathname_ && t_ch == '/')) return kNoMatch;
    return kContinue;
}

// Bytes before the first wildcard or backslash.
std::size_t literal_prefix(std::string_view pattern) {
    std::size_t i = 0;
    while (i < pattern.size() && !is_glob_special(static_cast<Byte>(pattern[i]))) ++i;
    return i;
}

// Git drops trailing spaces unless the last one is escaped with a backslash.
void trim_trailing_spaces(std::string_view& line) {
    // last_space marks where the current run of spaces began; any other byte clears it.
    std::size_t keep = line.size();
    std::size_t last_space = std::string_view::npos;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ' ') {
            if (last_space == std::string_view::npos) last_space = i;
        } else if (line[i] == '\\') {
            if (++i == line.size()) return;
            last_space = std::string_view::npos;
        } else {
            last_space = std::string_view::npos;
        }
    }
    if (last_space != std::string_view::npos) keep = last_space;
    line = line.substr(0, keep);
}

}  // namespace

bool git_wildmatch(std::string_view pattern, std::string_view text, bool pathname) {
    const Glob glob(pattern, text, pathname);
    return glob.run(reinterpret_cast<const Byte*>(pattern.data()),
                    reinterpret_cast<const Byte*>(text.data())) == kMatch;
}

IgnorePatterns IgnorePatterns::parse(std::string_view text, std::string base) {
    IgnorePatterns list;
    list.base_ = std::move(base);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line[0] == '#') continue;
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Git reads each line as a C string.
        line = line.substr(0, line.find('\0'));
        trim_trailing_spaces(line);

        Pattern pattern{};
        if (line.starts_with('!')) {
            pattern.negative = true;
            line.remove_prefix(1);
        }
        // "!" is taken off first, so "!build/" is a negative, folder-only pattern.
        if (line.ends_with('/')) {
            pattern.directory_only = true;
            line.remove_suffix(1);
        }
        if (line.empty()) continue;  // matches no name
        // Without a "/" (the trailing one already gone) the pattern meets the last name alone;
        // with one it meets the path below base_.
        pattern.name_only = line.find('/') == std::string_view::npos;
        pattern.literal_prefix = static_cast<std::uint32_t>(literal_prefix(line));
        // E.g. "*.log": a star then only literals, which matches can test as a suffix.
        pattern.ends_with = line[0] == '*' && literal_prefix(line.substr(1)) == line.size() - 1;
        pattern.text = std::string(line);
        list.patterns_.push_back(std::move(pattern));
    }
    list.index_by_last_byte();
    return list;
}

void IgnorePatterns::index_by_last_byte() {
    // Below eight patterns the plain reverse scan is used.
    constexpr std::size_t kWorthIndexing = 8;
    if (patterns_.size() < kWorthIndexing) return;
    auto table = std::make_shared<std::array<std::vector<std::uint32_t>, 256>>();
    // Filled from last to first, so each list puts later patterns first and match keeps the rule
    // that the last matching line wins.
    for (std::size_t i = patterns_.size(); i-- > 0;) {
        const std::string& text = patterns_[i].text;
        const auto last = static_cast<Byte>(text.back());
        // A pattern ending in a literal byte, not a wildcard, "]" or an escaped byte, is listed
        // only under that byte; the rest go under all 256.
        const bool plain_end = !is_glob_special(last) && last != ']' &&
                               (text.size() < 2 || text[text.size() - 2] != '\\');
        for (std::size_t byte = 0; byte < 256; ++byte) {
            if (!plain_end || byte == last) (*table)[byte].push_back(static_cast<std::uint32_t>(i));
        }
    }
    by_last_byte_ = std::move(table);
}

bool IgnorePatterns::matches(const Pattern& pattern, std::string_view path,
                             std::size_t name_start) const {
    std::string_view text = pattern.text;
    std::size_t prefix = pattern.literal_prefix;
    if (pattern.name_only) {
        const std::string_view name = path.substr(name_start);
        // All literal: plain equality with the name.
        if (prefix == text.size()) return name == text;
        if (pattern.ends_with) return name.ends_with(text.substr(1));
        // What comes before the first wildcard must match as it stands.
        if (name.substr(0, prefix) != text.substr(0, prefix)) return false;
        return git_wildmatch(text, name, false);
    }
    // Anchored to the folder of the ignore file; a leading "/" only says so.
    if (text.starts_with('/')) {
        text.remove_prefix(1);
        --prefix;
    }
    if (!path.starts_with(base_)) return false;
    std::string_view rest = path.substr(base_.size());
    // Nothing below base_, so the ignore file's own folder is never matched by these patterns.
    if (rest.empty()) return false;
    if (prefix > 0) {
        if (rest.substr(0, prefix) != text.substr(0, prefix)) return false;
        // A fully literal pattern must equal the rest exactly.
        if (prefix == text.size()) return rest.size() == prefix;
        text.remove_prefix(prefix);
        rest.remove_prefix(prefix);
    }
    return git_wildmatch(text, rest, true);
}

IgnoreMatch IgnorePatterns::match(std::string_view path, std::size_t name_start,
                                  bool is_directory) const {
    // A folder-only pattern never decides for a file; a matching negative pattern answers
    // included, which ends the search just as ignored does.
    const auto decide = [&](const Pattern& pattern) {
        if (pattern.directory_only && !is_directory) return IgnoreMatch::none;
        if (!matches(pattern, path, name_start)) return IgnoreMatch::none;
        return pattern.negative ? IgnoreMatch::included : IgnoreMatch::ignored;
    };
    // The list for the path's last byte holds, latest first, each pattern that can match; an empty
    // path takes the full scan below.
    if (by_last_byte_ && !path.empty()) {
        for (const std::uint32_t i : (*by_last_byte_)[static_cast<Byte>(path.back())]) {
            if (const IgnoreMatch m = decide(patterns_[i]); m != IgnoreMatch::none) return m;
        }
        return IgnoreMatch::none;
    }
    // Last line first: the latest matching pattern decides.
    for (auto it = patterns_.rbegin(); it != patterns_.rend(); ++it) {
        if (const IgnoreMatch m = decide(*it); m != IgnoreMatch::none) return m;
    }
    return IgnoreMatch::none;
}

}  // namespace tessarel::project
