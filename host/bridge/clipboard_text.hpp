// Text the page hands the host for the system clipboard. The web view's own clipboard write of a
// large text costs the page hundreds of milliseconds (most of it converting and copying the page's
// string between processes), so the page's process extension offers the page a function that takes
// the text's UTF-8 bytes, hands them to the host in a sealed memory file and resolves once the host
// owns the clipboard with them: one copy of the bytes in all.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace tessarel::host::bridge {

// The page's global function: tessarelWriteClipboard(bytes: Uint8Array): Promise<void>. Offered
// only to the application's page, in its main frame.
inline constexpr std::string_view clipboard_function = "tessarelWriteClipboard";

// The message from the page's process to the host: parameters "(t)", the text's size in bytes,
// and one file descriptor, a sealed memory file holding the text. The reply has the same name and
// parameters "(s)": empty once the host owns the clipboard with the text, otherwise why not.
inline constexpr std::string_view clipboard_message = "tessarel:clipboard-text";

// Nothing when `text` is text the clipboard can hold (well-formed UTF-8 without NUL characters),
// otherwise the message to answer with.
std::expected<void, std::string> check_clipboard_text(std::string_view text);

}  // namespace tessarel::host::bridge
