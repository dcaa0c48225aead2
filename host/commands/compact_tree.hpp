// The tree answer in the compact form the window's page reads: a few flat arrays instead of
// tens of MB of JSON. `tessarel invoke` answers JSON as always.
//
// Layout, every number a little-endian 32-bit unsigned integer:
//   header: magic "TSRT" (4 bytes), version (2), entry count N, UTF-16 length of the root text,
//           byte length of the text, count U of folders that could not be read, count B of
//           names that are not valid UTF-8
//   N name lengths in UTF-16 code units, the entries in answer order (depth-first, a folder
//           before its entries, siblings in order)
//   N child counts in the same order: a folder's number of entries, compact_tree_file for a file
//   the text, UTF-8: the root text as the page sent it, then every name in answer order;
//           zero bytes pad it to a multiple of 4
//   U pairs: the unreadable folder's entry index, the byte length of its reason; then the
//           reasons, UTF-8, one after the other, padded with zero bytes to a multiple of 4
//   B pairs: the entry index of a name that is not valid UTF-8, its length in UTF-16 code
//           units; then those names as little-endian 16-bit code units, one after the other,
//           padded with zero bytes to a multiple of 4. Such a name has length 0 in the name
//           lengths and no bytes in the text; each byte of its ill-formed parts is the lone
//           surrogate U+DC00 + byte, as in the JSON answer, so no two names come out the same.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "project/project_tree.hpp"

namespace tessarel::host {

inline constexpr std::string_view compact_tree_magic = "TSRT";
inline constexpr std::uint32_t compact_tree_version = 2;
inline constexpr std::uint32_t compact_tree_file = 0xFFFFFFFF;

// Fails with a message when the tree's text does not fit the 32-bit lengths.
std::expected<std::string, std::string> compact_tree_bytes(const project::ProjectTree& tree);

// True for an answer that is compact_tree_bytes rather than JSON text (JSON never starts with 'T').
bool is_compact_tree(std::string_view answer);

}  // namespace tessarel::host
