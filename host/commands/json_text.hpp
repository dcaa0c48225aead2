// JSON string encoding (RFC 8259) of text that is already valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tessarel::host {

// Appends `text` escaped for use inside a JSON string, without the quotes.
void append_json_escaped(std::string& out, std::string_view text);

// `text` as a JSON string, quotes included. Invalid UTF-8 becomes U+FFFD first.
std::string json_string(std::string_view text);

// File and folder names (and paths made of them) as the file system has them, which need not be
// valid UTF-8. Well-formed text is escaped as usual; each byte of an ill-formed part becomes the
// lone surrogate U+DC00 + byte, written "\udcXX" (bytes 0x80..0xFF, so U+DC80..U+DCFF). No valid
// name holds a lone surrogate, so two different names never give the same text and the bytes can
// always be recovered; a reader that cannot keep lone surrogates sees U+FFFD.
void append_json_name(std::string& out, std::string_view bytes);
std::string json_name_string(std::string_view bytes);

}  // namespace tessarel::host
