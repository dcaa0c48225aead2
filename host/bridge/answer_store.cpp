#include "bridge/answer_store.hpp"

#include <nlohmann/json.hpp>

namespace tessarel::host::bridge {

std::string AnswerStore::put(std::string json) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string path(answer_path_prefix);
    do {
        path.resize(answer_path_prefix.size());
        for (int part = 0; part < 2; ++part) {
            for (auto bits = random_(), i = decltype(bits){0}; i < 16; ++i, bits >>= 4) {
                path += digits[bits & 0xf];
            }
        }
    } while (answers_.contains(path));
    answers_.emplace(path, std::move(json));
    return path;
}

std::optional<std::string> AnswerStore::take(std::string_view path) {
    const auto found = answers_.find(std::string(path));
    if (found == answers_.end()) return std::nullopt;
    auto json = std::move(found->second);
    answers_.erase(found);
    return json;
}

void AnswerStore::drop(std::string_view path) {
    answers_.erase(std::string(path));
}

std::string answer_handle_json(std::string_view url) {
    return nlohmann::json{{"$tessarelAnswer", url}}.dump();
}

std::string bytes_handle_json(std::string_view url) {
    return nlohmann::json{{"$tessarelBytes", url}}.dump();
}

}  // namespace tessarel::host::bridge
