// Pure text rules: UTF-8 repair, lower-casing, sibling order, binary detection, line separators.
#include <gtest/gtest.h>

#include <string>

#include "project/file_preview.hpp"
#include "project/lower_case.hpp"
#include "project/scan_rules.hpp"
#include "project/utf8_text.hpp"

namespace tessarel::project {
namespace {

// Tests the pure text helpers one by one, with no shared state and no order between tests: UTF-8
// repair and validity, lower-casing, the ordering of sibling entries, binary detection and
// line-separator detection. kFffd is U+FFFD, the replacement character, in UTF-8.
const std::string kFffd = "\xEF\xBF\xBD";

TEST(Utf8Text, ReplacesEachMaximalIllFormedSubpart) {
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"plain", "plain"},
        {"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         "a" + kFffd + "b"},
        {"\xC3", kFffd},      // cut after the first byte
        {"\xE2\x82", kFffd},  // one subpart, one replacement
        {"\xE2\x82"
         "A",
         kFffd + "A"},
        {"\xF0\x9F\x98", kFffd},
        {"\xC0\xAF", kFffd + kFffd},                          // overlong: never a valid start
        {"\xE0\x80\x80", kFffd + kFffd + kFffd},              // overlong three-byte forms
        {"\xE0\x9F\xBF", kFffd + kFffd + kFffd},
        {"\xE0\xA0\x80", "\xE0\xA0\x80"},                    // the first that is not
        {"\xED\xA0\x80", kFffd + kFffd + kFffd},              // surrogate
        {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // above U+10FFFF
        {"\x80\x80", kFffd + kFffd},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    // One table serves both functions: a byte string counts as valid exactly when repair leaves it
    // unchanged, so a case whose text differs from its bytes must also be reported invalid.
    for (const auto& c : cases) {
        EXPECT_EQ(to_valid_utf8(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.text) << c.bytes;
    }
}

TEST(LowerCase, UsesTheFullLocaleIndependentMapping) {
    EXPECT_EQ(lower_case("ReadMe_2.TXT"), "readme_2.txt");
    EXPECT_EQ(lower_case("\xC3\x84RGER"), "\xC3\xA4rger");          // Ä
    EXPECT_EQ(lower_case("\xCE\x9F\xCE\xA3"), "\xCE\xBF\xCF\x82");  // ΟΣ: final sigma
    EXPECT_EQ(lower_case("\xCE\xA3\xCE\x9F"), "\xCF\x83\xCE\xBF");  // ΣΟ: medial sigma
    EXPECT_EQ(lower_case("\xC4\xB0"), "i\xCC\x87");                 // İ grows to two
    EXPECT_EQ(lower_case("I"), "i");                                // no Turkish rule
    EXPECT_EQ(lower_case(""), "");
}

TEST(CompareNodes, FoldersFirstThenBytesShorterPrefixFirst) {
    // Folds whatever signed result compare_nodes gives into -1, 0 or 1, so the checks below only
    // compare a sign.
    const auto order = [](NodeSortKey a, NodeSortKey b) {
        const auto c = compare_nodes(a, b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    EXPECT_LT(order({true, "z"}, {false, "a"}), 0);
    EXPECT_GT(order({false, "a"}, {true, "z"}), 0);
    // The names compare as bytes: '.' sorts before '_' because its byte value is lower.
    EXPECT_LT(order({false, "a.b"}, {false, "a_b"}), 0);
    // There is no numeric ordering: "item10" comes first because '1' is below '2'.
    EXPECT_LT(order({false, "item10"}, {false, "item2"}), 0);
    EXPECT_LT(order({false, "ab"}, {false, "abc"}), 0);
    // The lead byte of a multi-byte character is above every ASCII byte, so "zz" comes first.
    EXPECT_LT(order({false, "zz"}, {false, "\xC3\xA4"}), 0);
    EXPECT_EQ(order({true, "same"}, {true, "same"}), 0);
}

TEST(LooksBinary, CountsZeroAndControlBytes) {
    // Puts `controls` copies of `control` at steps of size/controls. For example, 100 bytes with 9
    // controls gives a step of 11 and positions 0 to 88.
    const auto with_controls = [](std::size_t size, std::size_t controls, char control = '\x1B') {
        std::string bytes(size, 'a');
        for (std::size_t i = 0; i < controls; ++i) bytes[i * (size / controls)] = control;
        return bytes;
    };
    // The cases place the limit for control bytes between 8.9% and 9% of the bytes. Tab, \x0B and
    // \x7F are not counted, while \x0E is, and a single zero byte alone is enough to count as
    // binary.
    const struct {
        std::string bytes;
        bool binary;
    } cases[] = {
        {"", false},
        {std::string(1, '\0'), true},
        {with_controls(100, 8), false},
        {with_controls(100, 9), true},
        {with_controls(1000, 89), false},
        {with_controls(1000, 90), true},
        {with_controls(100, 50, '\t'), false},
        {with_controls(100, 50, '\x0B'), false},
        {with_controls(100, 50, '\x7F'), false},
        {with_controls(100, 50, '\x0E'), true},
        {"\xFF\xFE" + std::string("h\0i\0", 4), true},  // UTF-16 text
    };
    for (const auto& c : cases) EXPECT_EQ(looks_binary(c.bytes), c.binary) << c.bytes.size();
}

TEST(DetectLineSeparator, FirstKindThatOccursWins) {
    EXPECT_EQ(detect_line_separator(""), "\n");
    EXPECT_EQ(detect_line_separator("a\nb\n"), "\n");
    EXPECT_EQ(detect_line_separator("a\rb\r"), "\r");
    // One \r\n decides the result even after a thousand lone \n, and the next case shows the same
    // after a lone \r.
    EXPECT_EQ(detect_line_separator(std::string(1000, '\n') + "x\r\n"), "\r\n");
    EXPECT_EQ(detect_line_separator("a\rb\r\n"), "\r\n");
}

}  // namespace
}  // namespace tessarel::project
