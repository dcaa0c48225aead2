#include "commands/compact_tree.hpp"

#include <cstring>
#include <utility>
#include <vector>

namespace tessarel::host {
namespace {

// Code units of valid UTF-8 text in UTF-16: one per character, two for those beyond U+FFFF.
std::uint32_t utf16_units(std::string_view text) {
    std::uint32_t units = 0;
    for (const char c : text) {
        const auto b = static_cast<std::uint8_t>(c);
        if ((b & 0xC0) != 0x80) ++units;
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
        if (entry.is_directory()) frames.push_back({entry.folder, 0});
    }
}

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
    each_entry(tree, [&](const project::TreeFolder& folder, const project::TreeEntry& entry) {
        if (entry.is_directory()) {
            const std::string& reason = tree.folders[entry.folder].read_error;
            if (!reason.empty()) {
                unreadable.emplace_back(static_cast<std::uint32_t>(count), reason);
                reason_bytes += reason.size();
            }
        }
        ++count;
        text_bytes += entry.name_size;
        (void)folder;
    });
    if (text_bytes > compact_tree_file || count > compact_tree_file) {
        return std::unexpected(std::string("The project is too large to show: ") +
                               std::to_string(count) + " entries.");
    }
    const std::size_t padded = (text_bytes + 3) & ~std::size_t{3};
    const std::size_t reasons_padded = (reason_bytes + 3) & ~std::size_t{3};
    std::string bytes(6 * 4 + count * 8 + padded + unreadable.size() * 8 + reasons_padded, '\0');
    char* header = bytes.data();
    std::memcpy(header, compact_tree_magic.data(), 4);
    header += 4;
    put_u32(header, compact_tree_version);
    put_u32(header, static_cast<std::uint32_t>(count));
    put_u32(header, utf16_units(tree.root_path));
    put_u32(header, static_cast<std::uint32_t>(text_bytes));
    put_u32(header, static_cast<std::uint32_t>(unreadable.size()));

    char* lengths = header;
    char* children = lengths + count * 4;
    char* text = children + count * 4;
    std::memcpy(text, tree.root_path.data(), tree.root_path.size());
    text += tree.root_path.size();
    each_entry(tree, [&](const project::TreeFolder& folder, const project::TreeEntry& entry) {
        const std::string_view name = folder.name_of(entry);
        put_u32(lengths, utf16_units(name));
        put_u32(children, entry.is_directory()
                              ? static_cast<std::uint32_t>(tree.folders[entry.folder].entries.size())
                              : compact_tree_file);
        std::memcpy(text, name.data(), name.size());
        text += name.size();
    });
    char* pairs = bytes.data() + 6 * 4 + count * 8 + padded;
    char* reasons = pairs + unreadable.size() * 8;
    for (const auto& [index, reason] : unreadable) {
        put_u32(pairs, index);
        put_u32(pairs, static_cast<std::uint32_t>(reason.size()));
        std::memcpy(reasons, reason.data(), reason.size());
        reasons += reason.size();
    }
    return bytes;
}

bool is_compact_tree(std::string_view answer) {
    return answer.starts_with(compact_tree_magic);
}

}  // namespace tessarel::host
