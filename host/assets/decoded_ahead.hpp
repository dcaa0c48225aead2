// The files a page needs first, decoded on a worker thread while the window and the web view
// start: the entry document and the files its attributes name (its script and stylesheet). Their
// requests then find them decoded instead of decoding them on the main thread.
#pragma once

#include <condition_variable>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "assets/asset_table.hpp"

namespace tessarel::host::assets {

class DecodedAhead {
public:
    using Decoded = std::expected<std::string, std::string>;  // as decompress answers

    // Starts decoding `entry_path` of `table` and what it names at once.
    DecodedAhead(const AssetTable& table, std::string_view entry_path);
    ~DecodedAhead();  // waits for the worker
    DecodedAhead(const DecodedAhead&) = delete;
    DecodedAhead& operator=(const DecodedAhead&) = delete;

    // The decoded bytes of `asset` if the worker decodes it, handed out once; waits for the
    // worker while it may still come to `asset`. Nothing for any other asset, or a second time.
    std::optional<Decoded> take(const Asset& asset);

private:
    void decode_all(const AssetTable& table, std::string_view entry_path);
    void add(const Asset& asset, Decoded decoded);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<const Asset*, Decoded>> decoded_;
    bool finished_ = false;
    std::thread worker_;
};

// The URL paths of the same-origin files that `html` names in its src and href attributes
// ("/assets/app.js"), in order, without query or fragment.
std::vector<std::string_view> named_paths(std::string_view html);

}  // namespace tessarel::host::assets
