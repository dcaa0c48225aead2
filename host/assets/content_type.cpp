/*
 * Maps a page file's path to a content type by its last extension, compared without regard to case
 * against a fixed table.
 */
#include "assets/content_type.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace tessarel::host::assets {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 17> types{{
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".txt", "text/plain"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".wasm", "application/wasm"},
}};

}  // namespace

std::string_view content_type(std::string_view path) {
    // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the name.
    const auto name = path.substr(path.rfind('/') + 1);
    // Only the last segment is searched, so "/v1.2/README" has no extension; the last dot makes
    // "app.min.js" give ".js".
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    const auto extension = name.substr(dot);
    const auto found = std::ranges::find_if(types, [&](const auto& entry) {
        // Only the path's character is lowered, which works because every table key is lowercase,
        // so ".PNG" matches ".png". equal also needs equal lengths, so ".js" never matches
        // ".json".
        return std::ranges::equal(entry.first, extension, [](char a, char b) {
            return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
        });
    });
    return found == types.end() ? "application/octet-stream" : found->second;
}

}  // namespace tessarel::host::assets
