/*
 * Packs a scanned project tree into one binary answer: seven little-endian 32-bit header words
 * (magic, version, entry count, the root path's UTF-16 length, text bytes, unreadable folders,
 * invalid names), then a name length and a child count per entry, the root path and every valid
 * UTF-8 name, the unreadable folders' index and length pairs with their reasons, and the invalid
 * names' index and length pairs with their UTF-16 units. compact_tree_bytes walks the tree twice
 * through each_entry in the same order, first to size every section and then to fill it. An
 * entry's index is its place in that walk.
 */
#include "commands/compact_tree.hpp"

#include <cstring>
#include <utility>
#include <vector>

#include "project/utf8_text.hpp"

namespace tessarel::host {
namespace {

// Code units of valid UTF-8 text in UTF-16: one per character, two for those beyond U+FFFF.
std::uint32_t utf16_units(std::string_view text) {
    std::uint32_t units = 0;
    for (const char c : text) {
        const auto b = static_cast<std::uint8_t>(c);
        // A byte that is not a continuation byte starts a character, so "é" (C3 A9) counts 1.
        if ((b & 0xC0) != 0x80) ++units;
        // A four-byte lead adds the second, surrogate unit, so F0 9F 98 80 counts 2.
        if (b >= 0xF0) ++units;
    }
    return units;
}

// Calls visit(folder, entry) for every entry in answer order.
template <typename Visit>
void each_entry(const project::ProjectTree& tree, Visit visit) {
    struct Frame {
        std::uint32_t folder;
        std::uint32_t next;
    };
    // The walk starts at folder 0 and is depth-first: a folder's entries follow its own entry
    // before its next sibling.
    std::vector<Frame> frames{{0, 0}};
    while (!frames.empty()) {
        Frame& frame = frames.back();
        const project::TreeFolder& folder = tree.folders[frame.folder];
        if (frame.next == folder.entries.size()) {
            frames.pop_back();
            continue;
        }
        const project::TreeEntry& entry = folder.entries[frame.next++];
        visit(folder, entry);
        // `frame` is not used after this push, which may move the vector's storage.
        if (entry.is_directory()) frames.push_back({entry.folder, 0});
    }
}

// A name that is not valid UTF-8 in UTF-16: its well-formed text as usual, and each byte of an
// ill-formed part as the lone surrogate U+DC00 + byte, as the JSON answer has it.
void append_utf16_name(std::vector<std::uint16_t>& out, std::string_view bytes) {
    for (;;) {
        std::size_t bad = 0;
        // The first `end` bytes decode as UTF-8, the next `bad` bytes become lone surrogates, and
        // the rest goes round the loop again.
        const std::size_t end = project::well_formed_prefix(bytes, bad);
        for (std::size_t i = 0; i < end;) {
            const auto b = static_cast<std::uint8_t>(bytes[i]);
            const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            // The lead byte keeps 7 - length bits: 0x7F >> 3 = 0x0F for a three-byte lead.
            std::uint32_t point = length == 1 ? b : b & (0x7F >> length);
            for (std::size_t k = 1; k < length; ++k) {
                point = (point << 6) | (static_cast<std::uint8_t>(bytes[i + k]) & 0x3F);
            }
            // U+1F600 leaves 0xF600, giving 0xD83D then 0xDE00.
            if (point >= 0x10000) {
                point -= 0x10000;
                out.push_back(static_cast<std::uint16_t>(0xD800 + (point >> 10)));
                out.push_back(static_cast<std::uint16_t>(0xDC00 + (point & 0x3FF)));
            } else {
                out.push_back(static_cast<std::uint16_t>(point));
            }
            i += length;
        }
        if (end == bytes.size()) return;
        for (const char c : bytes.substr(end, bad)) {
            // Byte 0xFF becomes 0xDCFF.
            out.push_back(static_cast<std::uint16_t>(0xDC00 | static_cast<std::uint8_t>(c)));
        }
        bytes.remove_prefix(end + bad);
    }
}

std::size_t padded4(std::size_t n) {
    // Rounds up to a multiple of 4: 5 gives 8, 8 stays 8.
    return (n + 3) & ~std::size_t{3};
}

constexpr std::size_t kHeaderWords = 7;

void put_u32(char*& at, std::uint32_t value) {
    std::memcpy(at, &value, sizeof value);  // the page reads it as little-endian; so is the host
    at += sizeof value;
}

}  // namespace

std::expected<std::string, std::string> compact_tree_bytes(const project::ProjectTree& tree) {
    std::size_t count = 0;
    std::size_t text_bytes = tree.root_path.size();
    std::vector<std::pair<std::uint32_t, std::string_view>> unreadable;
    std::size_t reason_bytes = 0;
    std::vector<std::uint32_t> invalid;  // entry index, UTF-16 length, for each invalid name
    std::vector<std::uint16_t> invalid_units;
    each_entry(tree, [&](const project::TreeFolder& folder, const project::TreeEntry& entry) {
        if (entry.is_directory()) {
            // A folder's read error is filed under the index of the entry that names it.
            const std::string& reason = tree.folders[entry.folder].read_error;
            if (!reason.empty()) {
                unreadable.emplace_back(static_cast<std::uint32_t>(count), reason);
                reason_bytes += reason.size();
            }
        }
        const std::string_view name = folder.name_of(entry);
        if (project::is_valid_utf8(name)) {
            text_bytes += name.size();
        } else {
            const std::size_t before = invalid_units.size();
            append_utf16_name(invalid_units, name);
            invalid.push_back(static_cast<std::uint32_t>(count));
            invalid.push_back(static_cast<std::uint32_t>(invalid_units.size() - before));
        }
        ++count;
    });
    // compact_tree_file also marks a file in the child counts, so no count or text size may reach
    // it.
    if (text_bytes > compact_tree_file || count > compact_tree_file) {
        return std::unexpected(std::string("The project is too large to show: ") +
                               std::to_string(count) + " entries.");
    }
    const std::size_t padded = padded4(text_bytes);
    const std::size_t reasons_padded = padded4(reason_bytes);
    const std::size_t units_padded = padded4(invalid_units.size() * 2);
    // The string starts all zero, so the padding after each section needs no writing.
    std::string bytes(kHeaderWords * 4 + count * 8 + padded + unreadable.size() * 8 +
                          reasons_padded + invalid.size() * 4 + units_padded,
                      '\0');
    char* header = bytes.data();
    std::memcpy(header, compact_tree_magic.data(), 4);
    header += 4;
    put_u32(header, compact_tree_version);
    put_u32(header, static_cast<std::uint32_t>(count));
    put_u32(header, utf16_units(tree.root_path));
    // Counts the root path's bytes as well as every valid name's.
    put_u32(header, static_cast<std::uint32_t>(text_bytes));
    put_u32(header, static_cast<std::uint32_t>(unreadable.size()));
    put_u32(header, static_cast<std::uint32_t>(invalid.size() / 2));

    char* lengths = header;
    char* children = lengths + count * 4;
    char* text = children + count * 4;
    std::memcpy(text, tree.root_path.data(), tree.root_path.size());
    text += tree.root_path.size();
    each_entry(tree, [&](const project::TreeFolder& folder, const project::TreeEntry& entry) {
        const std::string_view name = folder.name_of(entry);
        const bool valid = project::is_valid_utf8(name);
        // An invalid name gets length 0 here and adds nothing to the text; its units are kept in
        // the last section.
        put_u32(lengths, valid ? utf16_units(name) : 0);
        put_u32(children, entry.is_directory()
                              ? static_cast<std::uint32_t>(tree.folders[entry.folder].entries.size())
                              : compact_tree_file);
        if (valid) {
            std::memcpy(text, name.data(), name.size());
            text += name.size();
        }
    });
    // Recomputed from the sizes rather than taken from `text`, which stops before the padding.
    char* pairs = bytes.data() + kHeaderWords * 4 + count * 8 + padded;
    char* reasons = pairs + unreadable.size() * 8;
    for (const auto& [index, reason] : unreadable) {
        put_u32(pairs, index);
        put_u32(pairs, static_cast<std::uint32_t>(reason.size()));
        std::memcpy(reasons, reason.data(), reason.size());
        reasons += reason.size();
    }
    // Index and length pairs for every invalid name come first, then all their units in the same
    // order.
    char* names = pairs + unreadable.size() * 8 + reasons_padded;
    for (const std::uint32_t word : invalid) put_u32(names, word);
    if (!invalid_units.empty()) {
        std::memcpy(names, invalid_units.data(), invalid_units.size() * 2);
    }
    return bytes;
}

bool is_compact_tree(std::string_view answer) {
    // The magic prefix is what tells this answer apart from a JSON one.
    return answer.starts_with(compact_tree_magic);
}

}  // namespace tessarel::host
