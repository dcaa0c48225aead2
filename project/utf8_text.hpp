// Turning bytes from the file system into UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace tessarel::project {

bool is_valid_utf8(std::string_view bytes);

// Appends `bytes` to `out`, replacing every ill-formed sequence with U+FFFD (one replacement for
// each maximal ill-formed subpart, as Unicode recommends).
void append_valid_utf8(std::string& out, std::string_view bytes);

std::string to_valid_utf8(std::string_view bytes);

}  // namespace tessarel::project
