/*
 * Checks that check_clipboard_text accepts well-formed UTF-8, including empty text and CR/LF line
 * breaks, and refuses malformed sequences and NUL with a fixed sentence.
 */
#include "bridge/clipboard_text.hpp"

#include <gtest/gtest.h>

namespace tessarel::host::bridge {
namespace {

using namespace std::string_literals;

TEST(ClipboardText, AcceptsUtf8) {
    EXPECT_TRUE(check_clipboard_text(""));
    EXPECT_TRUE(check_clipboard_text("src/\xce\xb1\xce\xb2.ts\r\n- \xf0\x9f\x98\x80\n"));
}

// Each malformed case reports the offset where the bad sequence starts, so "ab" followed by a
// cut-short sequence reports byte 2. NUL has its own message, which gives no offset.
TEST(ClipboardText, RefusesMalformedBytesAndNulWithWhereTheyAre) {
    const std::pair<std::string, std::string> refused[] = {
        {"a\xff"s, "The text for the clipboard is not valid UTF-8 (at byte 1)."},
        {"ab\xce"s, "The text for the clipboard is not valid UTF-8 (at byte 2)."},    // cut short
        {"\xc0\xaf"s, "The text for the clipboard is not valid UTF-8 (at byte 0)."},  // overlong
        {"\xed\xa0\x80"s,
         "The text for the clipboard is not valid UTF-8 (at byte 0)."},  // surrogate
        {"\xf4\x90\x80\x80"s,
         "The text for the clipboard is not valid UTF-8 (at byte 0)."},  // > U+10FFFF
        {"a\0b"s, "The text for the clipboard contains a NUL character."},
    };
    for (const auto& [text, message] : refused) {
        const auto checked = check_clipboard_text(text);
        // ASSERT_FALSE ends the test at the first case that was accepted, so error() is never read
        // from a result that holds a value.
        ASSERT_FALSE(checked) << message;
        EXPECT_EQ(checked.error(), message);
    }
}

}  // namespace
}  // namespace tessarel::host::bridge
