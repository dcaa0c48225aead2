// JSON string encoding (RFC 8259) of text that is already valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tessarel::host {

// Appends `text` escaped for use inside a JSON string, without the quotes.
void append_json_escaped(std::string& out, std::string_view text);

// `text` as a JSON string, quotes included. Invalid UTF-8 becomes U+FFFD first.
std::string json_string(std::string_view text);

}  // namespace tessarel::host
