// Decoding of JSON text that comes from outside (the command line, the page's bridge messages).
// Every input gets an answer: a value, or a message saying what is wrong with it. Nothing here
// throws or aborts, whatever the bytes.
#pragma once

#include <cstddef>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "project/file_preview.hpp"

namespace tessarel::host {

// The largest legitimate input: a save of the largest text the editor may write, every byte of it
// escaped as \u00XX, plus its frame (command name, root and relative paths, version token).
inline constexpr std::size_t max_json_input_bytes = 6 * project::kPreviewCap + 64 * 1024;

// The same bound before any JSON exists: the total length of a message's strings and keys in
// UTF-16 code units. A legitimate message's UTF-8 text is never shorter than that count, so the
// save limit plus its frame is never stricter than the byte limit above.
inline constexpr std::size_t max_message_code_units = project::kPreviewCap + 64 * 1024;

// No command takes anything nested this deep; the limit keeps every walk of the value shallow.
inline constexpr int max_json_input_depth = 32;

// `text` parsed strictly (RFC 8259, valid UTF-8), or why it cannot be: too large, not JSON,
// a number outside the double range, nested too deep.
std::expected<nlohmann::json, std::string> parse_json_input(std::string_view text);

}  // namespace tessarel::host
