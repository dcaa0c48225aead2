/*
 * Turns a store entry back into its bytes. An uncompressed entry is copied or viewed as it is
 * stored. A compressed one is Brotli-decoded into a buffer of the recorded original size. Any size
 * mismatch gives one message that names the entry's path.
 */
#include "assets/decompress.hpp"

#include <brotli/decode.h>

namespace tessarel::host::assets {

namespace {

std::string damaged(const Asset& asset) {
    return "The page file " + std::string(asset.path) + " is damaged.";
}

}  // namespace

std::optional<std::span<const unsigned char>> uncompressed_bytes(const Asset& asset) {
    // A view is returned only for an entry stored as is whose two sizes agree; a mismatch is left
    // for decompress() to report.
    if (asset.compressed || asset.size != asset.original_size) return std::nullopt;
    return std::span(asset.data, asset.size);
}

std::expected<std::string, std::string> decompress(const Asset& asset) {
    if (!asset.compressed) {
        if (asset.size != asset.original_size) return std::unexpected(damaged(asset));
        return std::string(reinterpret_cast<const char*>(asset.data), asset.size);
    }
    // The buffer is sized to original_size before decoding, and decoding must fill it exactly.
    // Output shorter than recorded counts as damaged, and so does any result from
    // BrotliDecoderDecompress other than success.
    std::string bytes(asset.original_size, '\0');
    std::size_t decoded_size = bytes.size();
    const auto result = BrotliDecoderDecompress(asset.size, asset.data, &decoded_size,
                                                reinterpret_cast<std::uint8_t*>(bytes.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != bytes.size()) {
        return std::unexpected(damaged(asset));
    }
    return bytes;
}

}  // namespace tessarel::host::assets
