// Large command answers, kept for the page to fetch once from the app origin. A bridge reply
// made of tens of MB of JSON takes the web view many seconds to turn into script objects; a
// small handle plus a plain fetch of the bytes takes a fraction of that.
#pragma once

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tessarel::host::bridge {

// Answers up to this size travel in the bridge reply itself. A file preview always does (its 256 KB
// of text, escaped, stays well under this): a string that size costs the reply about a millisecond,
// a fetch of it a second trip between the processes.
inline constexpr std::size_t inline_answer_limit = 1024 * 1024;

// Answer paths live under this prefix of the app origin; nothing of the page does.
inline constexpr std::string_view answer_path_prefix = "/.answers/";

class AnswerStore {
  public:
    // Keeps `json` and returns the path to fetch it from: answer_path_prefix and a random id.
    std::string put(std::string json);
    // Hands the answer at `path` over and forgets it; nullopt when unknown or already taken.
    std::optional<std::string> take(std::string_view path);
    // Forgets the answer at `path` if the page never came for it.
    void drop(std::string_view path);
    // Forgets every answer: the page that asked for them is gone.
    void clear() { answers_.clear(); }
    std::size_t size() const { return answers_.size(); }

  private:
    std::unordered_map<std::string, std::string> answers_;  // by path
    std::mt19937_64 random_{std::random_device{}()};
};

// The reply that stands for a stored answer: {"$tessarelAnswer": url}.
std::string answer_handle_json(std::string_view url);
// The reply that stands for a stored answer in bytes (not JSON): {"$tessarelBytes": url}.
std::string bytes_handle_json(std::string_view url);

}  // namespace tessarel::host::bridge
