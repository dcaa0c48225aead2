#include "project/utf8_text.hpp"

#include <cstddef>
#include <cstdint>

namespace tessarel::project {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct LeadRule {
    std::size_t length;       // bytes in the whole sequence; 0 for a byte that never starts one
    std::uint8_t second_low;  // allowed range of the second byte
    std::uint8_t second_high;
};

// Well-formed UTF-8 byte sequences by their first byte (Unicode, table 3-7).
constexpr LeadRule lead_rule(std::uint8_t b) {
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// Length of the well-formed sequence at `pos`, or 0 with `bad` set to the length of the maximal
// ill-formed subpart to replace.
std::size_t sequence_at(std::string_view s, std::size_t pos, std::size_t& bad) {
    const auto b0 = static_cast<std::uint8_t>(s[pos]);
    if (b0 < 0x80) return 1;
    const LeadRule rule = lead_rule(b0);
    bad = 1;
    if (rule.length == 0 || pos + 1 >= s.size()) return 0;
    const auto b1 = static_cast<std::uint8_t>(s[pos + 1]);
    if (b1 < rule.second_low || b1 > rule.second_high) return 0;
    for (std::size_t i = 2; i < rule.length; ++i) {
        bad = i;
        if (pos + i >= s.size()) return 0;
        const auto b = static_cast<std::uint8_t>(s[pos + i]);
        if (b < 0x80 || b > 0xBF) return 0;
    }
    return rule.length;
}

// The end of the well-formed stretch that starts at `pos`; when that is not the end of `s`,
// `bad` is the length of the ill-formed subpart found there.
std::size_t well_formed_end(std::string_view s, std::size_t pos, std::size_t& bad) {
    while (pos < s.size()) {
        if (static_cast<std::uint8_t>(s[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t n = sequence_at(s, pos, bad);
        if (n == 0) break;
        pos += n;
    }
    return pos;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    std::size_t bad = 0;
    return well_formed_end(bytes, 0, bad) == bytes.size();
}

std::size_t well_formed_prefix(std::string_view bytes, std::size_t& bad) {
    return well_formed_end(bytes, 0, bad);
}

void append_valid_utf8(std::string& out, std::string_view bytes) {
    std::size_t pos = 0;
    for (;;) {
        std::size_t bad = 0;
        const std::size_t end = well_formed_end(bytes, pos, bad);
        out.append(bytes.substr(pos, end - pos));
        if (end == bytes.size()) return;
        out.append(kReplacement);
        pos = end + bad;
    }
}

std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    append_valid_utf8(out, bytes);
    return out;
}

}  // namespace tessarel::project
