// The JSON answers of the commands: the project tree as ProjectNode records, and FilePreview.
#pragma once

#include <string>

#include "project/file_preview.hpp"
#include "project/project_tree.hpp"
#include "project/tree_watch.hpp"

namespace tessarel::host {

// The root's top-level ProjectNode records as one JSON array. Each node's keys come in the order
// name, absolutePath, relativePath, isDirectory, children; files have no children key. Written
// straight into one buffer of the exact size, without a document in between. With a
// `relative_folder`, the tree is that folder's listing: relative paths start with it. A folder
// the scan did not enter has no children key (the receiver keeps what it has), and one that
// could not be listed carries "readError" with the system's reason. Names that are not valid
// UTF-8 are written as append_json_name writes them (lone surrogates for their stray bytes).
std::string project_tree_json(const project::ProjectTree& tree,
                              std::string_view relative_folder = {});

// The host event for a settled change: {"type":"treeChanged","root","listings":[{"relativePath",
// "names","counts","readErrors"}],"modified":[...],"manyModified"}. Each listing is compact: its
// entries depth-first, the names joined by "/" in one string, a count for each entry (-1 a file,
// -2 a folder not entered, else how many of the folder's entries follow), and [entry index,
// reason] for the folders that could not be read. A burst of 10,000 new files is about 100 KB.
std::string tree_change_json(std::string_view root, const project::TreeChange& change);

// The host event that says watching stopped: {"type":"liveUpdatesStopped","root"}.
std::string live_updates_stopped_json(std::string_view root);
// The page's notice that the project folder itself is gone from disk.
std::string project_gone_json(std::string_view root);

std::string file_preview_json(const project::FilePreview& preview);

}  // namespace tessarel::host
