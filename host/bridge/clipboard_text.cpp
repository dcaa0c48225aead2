#include "bridge/clipboard_text.hpp"

#include <glib.h>

namespace tessarel::host::bridge {

std::expected<void, std::string> check_clipboard_text(std::string_view text) {
    const gchar* end = nullptr;
    // With a length given, a NUL byte counts as malformed: told apart below.
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), &end)) {
        const auto at = static_cast<std::size_t>(end - text.data());
        if (at < text.size() && text[at] == '\0') {
            return std::unexpected("The text for the clipboard contains a NUL character.");
        }
        return std::unexpected("The text for the clipboard is not valid UTF-8 (at byte " +
                               std::to_string(at) + ").");
    }
    return {};
}

}  // namespace tessarel::host::bridge
