// The JSON answers of the commands: the project tree as ProjectNode records, and FilePreview.
#pragma once

#include <string>

#include "project/file_preview.hpp"
#include "project/project_tree.hpp"

namespace tessarel::host {

// The root's top-level ProjectNode records as one JSON array. Each node's keys come in the order
// name, absolutePath, relativePath, isDirectory, children; files have no children key. Written
// straight into one buffer of the exact size, without a document in between.
std::string project_tree_json(const project::ProjectTree& tree);

std::string file_preview_json(const project::FilePreview& preview);

}  // namespace tessarel::host
