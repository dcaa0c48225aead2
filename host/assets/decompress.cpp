#include "assets/decompress.hpp"

#include <brotli/decode.h>

namespace tessarel::host::assets {

std::expected<std::string, std::string> decompress(const Asset& asset) {
    std::string bytes(asset.original_size, '\0');
    std::size_t decoded_size = bytes.size();
    const auto result = BrotliDecoderDecompress(asset.size, asset.data, &decoded_size,
                                                reinterpret_cast<std::uint8_t*>(bytes.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != bytes.size()) {
        return std::unexpected("The page file " + std::string(asset.path) + " is damaged.");
    }
    return bytes;
}

}  // namespace tessarel::host::assets
