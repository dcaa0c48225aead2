// The full, locale-independent Unicode lower-case mapping of UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace tessarel::project {

// Appends the lower-cased form of `text` (valid UTF-8) to `out`. ASCII text takes a fast path;
// anything else goes through ICU's root-locale mapping, which is context-sensitive (a word-final
// capital sigma becomes the final small sigma) and may change the length.
void append_lower_case(std::string& out, std::string_view text);

std::string lower_case(std::string_view text);

}  // namespace tessarel::project
