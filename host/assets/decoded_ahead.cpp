/*
 * Decompresses, on a worker thread that the constructor starts, the entry document and then each
 * distinct asset its src and href attributes name. take waits on the condition variable until the
 * asking asset's bytes appear or the worker reports it is done. Each decoded result is handed out
 * once and then removed. The destructor joins the worker, which reads the table through a
 * reference.
 */
#include "assets/decoded_ahead.hpp"

#include <algorithm>

#include "assets/decompress.hpp"

namespace tessarel::host::assets {

// A text scan, not an HTML parser: ` src="/app.js?v=1"` gives "/app.js", while "//host/x" and "/"
// alone are skipped. Results point into html and may repeat.
std::vector<std::string_view> named_paths(std::string_view html) {
    std::vector<std::string_view> paths;
    for (const std::string_view attribute : {" src=\"", " href=\""}) {
        for (auto at = html.find(attribute); at != std::string_view::npos;
             at = html.find(attribute, at + 1)) {
            const auto start = at + attribute.size();
            const auto end = html.find('"', start);
            // An unclosed quote ends the search for that attribute.
            if (end == std::string_view::npos) break;
            auto value = html.substr(start, end - start);
            value = value.substr(0, value.find_first_of("?#"));
            // Same-origin absolute paths only: not "//host/..." nor another scheme.
            if (value.size() > 1 && value[0] == '/' && value[1] != '/') paths.push_back(value);
        }
    }
    return paths;
}

DecodedAhead::DecodedAhead(const AssetTable& table, std::string_view entry_path)
    : worker_([this, &table, entry_path] { decode_all(table, entry_path); }) {}

DecodedAhead::~DecodedAhead() {
    worker_.join();
}

void DecodedAhead::add(const Asset& asset, Decoded decoded) {
    {
        std::lock_guard lock(mutex_);
        decoded_.emplace_back(&asset, std::move(decoded));
    }
    // Each waiter wants its own asset, so all are woken to check.
    changed_.notify_all();
}

void DecodedAhead::decode_all(const AssetTable& table, std::string_view entry_path) {
    if (const auto* entry = find_asset(table, entry_path)) {
        auto html = decompress(*entry);
        // Copied because html is moved into add next and the paths below point into text; a failed
        // decode leaves it empty, so nothing more is decoded.
        std::string text = html ? *html : std::string();
        add(*entry, std::move(html));
        // Keeps an asset named twice, or the entry naming itself, from being decoded again.
        std::vector<const Asset*> done{entry};
        for (const auto path : named_paths(text)) {
            const auto* asset = find_asset(table, path);
            if (asset == nullptr || std::ranges::find(done, asset) != done.end()) continue;
            done.push_back(asset);
            add(*asset, decompress(*asset));
        }
    }
    {
        std::lock_guard lock(mutex_);
        // Without this flag, take would wait forever for an asset the entry never names.
        finished_ = true;
    }
    changed_.notify_all();
}

std::optional<DecodedAhead::Decoded> DecodedAhead::take(const Asset& asset) {
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto found = std::ranges::find(decoded_, &asset, &decltype(decoded_)::value_type::first);
        if (found != decoded_.end()) {
            auto bytes = std::move(found->second);
            decoded_.erase(found);
            return bytes;
        }
        // Checked after the search, so results added before the end are still returned; an asset
        // never decoded or already taken gives nullopt.
        if (finished_) return std::nullopt;
        changed_.wait(lock);
    }
}

}  // namespace tessarel::host::assets
