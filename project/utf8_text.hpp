// Turning bytes from the file system into UTF-8 text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessarel::project {

bool is_valid_utf8(std::string_view bytes);

// The length of the well-formed UTF-8 that `bytes` starts with. When that is not all of it, `bad`
// is set to the length of the maximal ill-formed subpart that follows (at least 1).
std::size_t well_formed_prefix(std::string_view bytes, std::size_t& bad);

// Appends `bytes` to `out`, replacing every ill-formed sequence with U+FFFD (one replacement for
// each maximal ill-formed subpart, as Unicode recommends).
void append_valid_utf8(std::string& out, std::string_view bytes);

std::string to_valid_utf8(std::string_view bytes);

}  // namespace tessarel::project
