#include "commands/json_input.hpp"

#include <exception>
#include <new>

#include "project/utf8_text.hpp"

namespace tessarel::host {
namespace {

struct TooDeep {};

// nlohmann's exception texts start with "[json.exception.kind.N] "; the rest is the sentence.
std::string reason_of(const nlohmann::json::exception& error) {
    std::string_view text = error.what();
    if (text.starts_with('[')) {
        if (const auto end = text.find("] "); end != std::string_view::npos) {
            text.remove_prefix(end + 2);
        }
    }
    // The text may quote the offending bytes, which need not be valid UTF-8.
    return project::to_valid_utf8(text);
}

}  // namespace

std::expected<nlohmann::json, std::string> parse_json_input(std::string_view text) {
    if (text.size() > max_json_input_bytes) {
        return std::unexpected("the input is larger than " +
                               std::to_string(max_json_input_bytes / 1024) + " KB");
    }
    const nlohmann::json::parser_callback_t limit_depth =
        [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
            if ((event == nlohmann::json::parse_event_t::object_start ||
                 event == nlohmann::json::parse_event_t::array_start) &&
                depth >= max_json_input_depth) {
                throw TooDeep{};
            }
            return true;
        };
    try {
        return nlohmann::json::parse(text, limit_depth);
    } catch (const TooDeep&) {
        return std::unexpected("the input is nested deeper than " +
                               std::to_string(max_json_input_depth) + " levels");
    } catch (const nlohmann::json::exception& error) {
        // Parse errors, and numbers outside the range of a double (out_of_range), among others.
        return std::unexpected(reason_of(error));
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("the input is too large to decode"));
    }
}

}  // namespace tessarel::host
