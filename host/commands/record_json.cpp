#include "commands/record_json.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "commands/json_text.hpp"

namespace tessarel::host {
namespace {

// Counts the bytes of the answer.
struct SizeSink {
    std::size_t size = 0;
    void put(std::string_view text) { size += text.size(); }
};

// Writes the answer into a buffer sized by SizeSink.
struct BufferSink {
    char* at;
    void put(std::string_view text) {
        std::memcpy(at, text.data(), text.size());
        at += text.size();
    }
};

// One pass over the tree in answer order, with its own stack of open folders. `root_prefix` is
// the escaped root text with its trailing separator.
template <typename Sink>
void put_tree(const project::ProjectTree& tree, std::string_view root_prefix,
              std::string_view relative_folder, Sink& sink) {
    struct Frame {
        std::uint32_t folder;
        std::uint32_t next;
        std::size_t relative_size;  // of the folder's parent, where its own name is cut off again
    };
    std::string relative(relative_folder);  // escaped relativePath of the current node
    std::vector<Frame> frames{{0, 0, relative.size()}};
    sink.put("[");
    while (!frames.empty()) {
        Frame& frame = frames.back();
        const project::TreeFolder& folder = tree.folders[frame.folder];
        if (frame.next == folder.entries.size()) {
            relative.resize(frame.relative_size);
            frames.pop_back();
            sink.put(frames.empty() ? "]" : "]}");
            continue;
        }
        const project::TreeEntry& entry = folder.entries[frame.next++];
        if (frame.next > 1) sink.put(",");
        const std::size_t parent_size = relative.size();
        if (parent_size != 0) relative += '/';
        const std::size_t name_start = relative.size();
        append_json_name(relative, folder.name_of(entry));

        sink.put(R"({"name":")");
        sink.put(std::string_view(relative).substr(name_start));
        sink.put(R"(","absolutePath":")");
        sink.put(root_prefix);
        sink.put(relative);
        sink.put(R"(","relativePath":")");
        sink.put(relative);
        if (entry.is_directory()) {
            const project::TreeFolder& sub = tree.folders[entry.folder];
            sink.put(R"(","isDirectory":true)");
            if (!sub.read_error.empty()) {
                std::string reason;
                append_json_escaped(reason, sub.read_error);
                sink.put(R"(,"readError":")");
                sink.put(reason);
                sink.put(R"(")");
            }
            if (sub.listed) {
                sink.put(R"(,"children":[)");
                frames.push_back({entry.folder, 0, parent_size});
            } else {
                sink.put("}");  // not entered: the receiver keeps what it has
                relative.resize(parent_size);
            }
        } else {
            sink.put(R"(","isDirectory":false})");
            relative.resize(parent_size);
        }
    }
}

// A big answer is written once, front to back; in 2 MiB pages that costs a few hundred page
// faults instead of one for every 4 KiB. Only whole pages inside the buffer are touched.
void prefer_huge_pages(char* data, std::size_t size) {
    constexpr std::uintptr_t kPage = 4096;
    if (size < (std::size_t{4} << 20)) return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kPage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

std::string project_tree_json(const project::ProjectTree& tree, std::string_view relative_folder) {
    std::string root_prefix;
    append_json_escaped(root_prefix, tree.root_path);
    if (!tree.root_path.ends_with('/')) root_prefix += '/';
    std::string folder;
    append_json_name(folder, relative_folder);

    SizeSink size;
    put_tree(tree, root_prefix, folder, size);
    std::string json;
    json.resize_and_overwrite(size.size, [&](char* data, std::size_t n) {
        prefer_huge_pages(data, n);
        BufferSink buffer{data};
        put_tree(tree, root_prefix, folder, buffer);
        return n;
    });
    return json;
}

namespace {

// One folder listed again, in the compact form of live updates: the entries depth-first (a
// folder before its entries), their names joined by "/" (which no name holds) in one string, and
// for each entry a count: -1 for a file, -2 for a folder that was not entered (the receiver keeps
// what it has), else the number of the folder's entries that follow. Paths are left to the
// receiver, which knows the listed folder's. Unreadable folders: [entry index, reason] pairs.
void put_listing(std::string& json, const project::ProjectTree& listing) {
    struct Frame {
        std::uint32_t folder;
        std::uint32_t next;
    };
    std::string counts;
    std::string read_errors;
    std::uint32_t index = 0;
    json += R"(,"names":")";
    std::vector<Frame> frames{{0, 0}};
    while (!frames.empty()) {
        Frame& frame = frames.back();
        const project::TreeFolder& folder = listing.folders[frame.folder];
        if (frame.next == folder.entries.size()) {
            frames.pop_back();
            continue;
        }
        const project::TreeEntry& entry = folder.entries[frame.next++];
        if (index != 0) {
            json += '/';
            counts += ',';
        }
        append_json_name(json, folder.name_of(entry));
        if (!entry.is_directory()) {
            counts += "-1";
        } else {
            const project::TreeFolder& sub = listing.folders[entry.folder];
            if (!sub.read_error.empty()) {
                if (!read_errors.empty()) read_errors += ',';
                read_errors += '[' + std::to_string(index) + ',' + json_string(sub.read_error) + ']';
            }
            if (sub.listed) {
                counts += std::to_string(sub.entries.size());
                frames.push_back({entry.folder, 0});
            } else {
                counts += "-2";
            }
        }
        ++index;
    }
    json += R"(","counts":[)";
    json += counts;
    json += R"(],"readErrors":[)";
    json += read_errors;
    json += ']';
}

}  // namespace

std::string tree_change_json(std::string_view root, const project::TreeChange& change) {
    std::string json = R"({"type":"treeChanged","root":)";
    json += json_string(root);
    json += R"(,"listings":[)";
    for (const auto& update : change.folders) {
        if (&update != change.folders.data()) json += ',';
        json += R"({"relativePath":)";
        json += json_name_string(update.relative_path);
        put_listing(json, update.listing);
        json += '}';
    }
    json += R"(],"modified":[)";
    for (const auto& path : change.modified) {
        if (&path != change.modified.data()) json += ',';
        json += json_name_string(path);
    }
    json += R"(],"manyModified":)";
    json += change.many_modified ? "true}" : "false}";
    return json;
}

std::string live_updates_stopped_json(std::string_view root) {
    return R"({"type":"liveUpdatesStopped","root":)" + json_string(root) + "}";
}

std::string project_gone_json(std::string_view root) {
    return R"({"type":"projectGone","root":)" + json_string(root) + "}";
}

std::string file_preview_json(const project::FilePreview& preview) {
    const nlohmann::ordered_json record = {
        {"relativePath", preview.relative_path},
        {"content", preview.content},
        {"byteLength", preview.byte_length},
        {"isTruncated", preview.is_truncated},
        {"version", preview.version},
        {"lineSeparator", preview.line_separator},
        {"canEdit", preview.can_edit},
    };
    return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tessarel::host
