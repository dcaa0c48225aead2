// Large command answers, kept for the page to fetch once from the app origin. A bridge reply
// made of tens of MB of JSON takes the web view many seconds to turn into script objects; a
// small handle plus a plain fetch of the bytes takes a fraction of that.
#pragma once

#include <expected>
#include <memory>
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

// An answer in bytes is fetched in pieces of about this size, one after the other. The web view
// hands a response's body to the page in small pieces, each a message between its processes,
// and works through all that have arrived in one go: a body of tens of MB arrives faster than
// the page's process takes it in and holds the page up for hundreds of milliseconds at a time.
// A piece this size keeps each such run short, and the page asks for the next only when it has
// taken the last.
inline constexpr std::size_t answer_piece_bytes = 256 * 1024;

// Bytes `from` to `to` of a stored answer, kept alive by `answer` for as long as they are in use.
struct AnswerPiece {
    std::shared_ptr<const std::string> answer;
    std::size_t from = 0;
    std::size_t to = 0;
    std::string_view bytes() const { return std::string_view(*answer).substr(from, to - from); }
};

class AnswerStore {
  public:
    // Keeps `json` and returns the path to fetch it from: answer_path_prefix and a random id.
    std::string put(std::string json);
    // Hands the answer at `path` over and forgets it; nullopt when unknown or already taken.
    std::optional<std::string> take(std::string_view path);
    // Bytes `from` to `to` of the answer at `path`, without a copy. A piece that reaches the
    // answer's end is its last: the answer is forgotten then. Fails with a message when the
    // answer is unknown or the range is not within it.
    std::expected<AnswerPiece, std::string> take_piece(std::string_view path, std::size_t from,
                                                       std::size_t to);
    // Forgets the answer at `path` if the page never came for it.
    void drop(std::string_view path);
    // Forgets every answer: the page that asked for them is gone.
    void clear() { answers_.clear(); }
    std::size_t size() const { return answers_.size(); }

  private:
    std::unordered_map<std::string, std::shared_ptr<std::string>> answers_;  // by path
    std::mt19937_64 random_{std::random_device{}()};
};

// The reply that stands for a stored answer: {"$tessarelAnswer": url}.
std::string answer_handle_json(std::string_view url);
// The reply that stands for a stored answer in bytes (not JSON), with its size for fetching it in
// pieces: {"$tessarelBytes": url, "size": bytes}.
std::string bytes_handle_json(std::string_view url, std::size_t size);

}  // namespace tessarel::host::bridge
