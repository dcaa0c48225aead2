/*
 * Keeps large answers under random paths and hands them out whole or in pieces. Each answer sits
 * in a shared_ptr, so pieces already handed out keep its bytes alive after the store forgets it.
 * take moves the string out only when no piece shares it.
 */
#include "bridge/answer_store.hpp"

#include <nlohmann/json.hpp>

namespace tessarel::host::bridge {

std::string AnswerStore::put(std::string json) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string path(answer_path_prefix);
    // Each id is two 64-bit draws, each written as 16 hex digits lowest nibble first, so a path is
    // the prefix plus 32 characters. Draws that collide with a held path are repeated.
    do {
        path.resize(answer_path_prefix.size());
        for (int part = 0; part < 2; ++part) {
            for (auto bits = random_(), i = decltype(bits){0}; i < 16; ++i, bits >>= 4) {
                path += digits[bits & 0xf];
            }
        }
    } while (answers_.contains(path));
    answers_.emplace(path, std::make_shared<std::string>(std::move(json)));
    return path;
}

std::optional<std::string> AnswerStore::take(std::string_view path) {
    const auto found = answers_.find(std::string(path));
    if (found == answers_.end()) return std::nullopt;
    auto answer = std::move(found->second);
    answers_.erase(found);
    // Pieces handed out before may still be in use; then the answer is copied, not taken.
    if (answer.use_count() == 1) return std::move(*answer);
    return *answer;
}

std::expected<AnswerPiece, std::string> AnswerStore::take_piece(std::string_view path,
                                                                std::size_t from, std::size_t to) {
    const auto found = answers_.find(std::string(path));
    if (found == answers_.end()) return std::unexpected("The answer is no longer available.");
    const auto size = found->second->size();
    // Ranges are half-open and must lie within the answer. from == to == size is allowed, so an
    // empty answer yields one empty piece. For "0123456789", 0–11 and 6–5 are refused.
    if (from > to || to > size) return std::unexpected("The answer has no such part.");
    AnswerPiece piece{found->second, from, to};
    // Only a piece that ends at the answer's end removes it; earlier pieces, even repeated ones,
    // leave it stored.
    if (to == size) answers_.erase(found);
    return piece;
}

void AnswerStore::drop(std::string_view path) {
    answers_.erase(std::string(path));
}

std::string answer_handle_json(std::string_view url) {
    // A one-key object; nlohmann::json escapes the URL as a JSON string.
    return nlohmann::json{{"$tessarelAnswer", url}}.dump();
}

std::string bytes_handle_json(std::string_view url, std::size_t size) {
    return nlohmann::json{{"$tessarelBytes", url}, {"size", size}}.dump();
}

}  // namespace tessarel::host::bridge
