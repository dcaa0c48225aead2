#include "commands/json_text.hpp"

#include <array>
#include <cstdint>

#include "project/utf8_text.hpp"

namespace tessarel::host {
namespace {

// For each byte below 0x80: the character after the backslash, 'u' for \u00XX, or 0 when the
// byte stands for itself.
constexpr std::array<char, 128> kEscapes = [] {
    std::array<char, 128> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = 'u';
    table['\b'] = 'b';
    table['\f'] = 'f';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['\t'] = 't';
    table['"'] = '"';
    table['\\'] = '\\';
    return table;
}();

// Bytes from 0x80 up belong to multibyte UTF-8 sequences, which JSON allows unescaped, so they are
// always copied as they are.
char escape_of(char c) {
    const auto b = static_cast<std::uint8_t>(c);
    return b < 0x80 ? kEscapes[b] : 0;
}

}  // namespace

void append_json_escaped(std::string& out, std::string_view text) {
    constexpr std::string_view kHex = "0123456789abcdef";
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char escape = escape_of(text[i]);
        if (escape == 0) continue;
        // Flushes the plain run since the previous escape first, so plain text costs one append
        // per run rather than one per byte.
        out.append(text.substr(start, i - start));
        out += '\\';
        out += escape;
        if (escape == 'u') {
            const auto b = static_cast<std::uint8_t>(text[i]);
            out += "00";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
        start = i + 1;
    }
    out.append(text.substr(start));
}

void append_json_name(std::string& out, std::string_view bytes) {
    constexpr std::string_view kHex = "0123456789abcdef";
    for (;;) {
        std::size_t bad = 0;
        const std::size_t end = project::well_formed_prefix(bytes, bad);
        append_json_escaped(out, bytes.substr(0, end));
        if (end == bytes.size()) return;
        for (const char c : bytes.substr(end, bad)) {
            const auto b = static_cast<std::uint8_t>(c);
            out += "\\udc";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
        bytes.remove_prefix(end + bad);
    }
}

std::string json_name_string(std::string_view bytes) {
    std::string out = "\"";
    append_json_name(out, bytes);
    out += '"';
    return out;
}

std::string json_string(std::string_view text) {
    std::string out = "\"";
    // Unlike names, stray bytes here are repaired to valid UTF-8 first, so they cannot be
    // recovered from the answer.
    append_json_escaped(out, project::to_valid_utf8(text));
    out += '"';
    return out;
}

}  // namespace tessarel::host
