// The application's static configuration: identity, page origin and the main window's settings.
// Everything here is fixed at build time; what the user can change lives in the page's settings.
#pragma once

#include <string_view>

namespace tessarel::host::config {

inline constexpr std::string_view product_name = "Tessarel";
inline constexpr std::string_view package_name = "tessarel";
inline constexpr std::string_view version = "0.1.0";
struct Version {
    int major;
    int minor;
    int micro;
};
inline constexpr Version version_parts{0, 1, 0};
// Names the web view's data folders, so the page's local storage survives updates.
inline constexpr std::string_view identifier = "com.tessarel.desktop";
inline constexpr std::string_view description =
    "A lightweight project tree navigator for AI coding workflows.";

// The page origin. Local storage (settings, path groups, scopes) is bound to it: never change
// the scheme or the host, or every user loses their page data.
inline constexpr std::string_view app_scheme = "tessarel";
inline constexpr std::string_view app_host = "app";
inline constexpr std::string_view app_origin = "tessarel://app";
inline constexpr std::string_view entry_path = "/index.html";
// Development builds load the page from the dev server instead of the embedded assets.
inline constexpr std::string_view dev_server_origin = "http://127.0.0.1:1420";

#ifdef TESSAREL_DEV_SERVER
inline constexpr bool uses_dev_server = true;
inline constexpr std::string_view page_origin = dev_server_origin;
inline constexpr std::string_view start_url = "http://127.0.0.1:1420/";
#else
inline constexpr bool uses_dev_server = false;
inline constexpr std::string_view page_origin = app_origin;
inline constexpr std::string_view start_url = "tessarel://app/index.html";
#endif

// The page's content security policy, sent with the page itself. No frame of any origin may load
// (and so none can reach the host bridge), scripts come only from the page's own files, and no
// form leaves the page.
inline constexpr std::string_view page_content_security_policy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self'; worker-src 'self'; "
    "frame-src 'none'; child-src 'none'; object-src 'none'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'";

// The name under which the page reaches the host: window.webkit.messageHandlers.tessarel.
inline constexpr std::string_view bridge_handler_name = "tessarel";

struct Size {
    int width;
    int height;
};

struct WindowSettings {
    std::string_view label;
    std::string_view title;
    Size size;
    Size min_size;  // no maximum size
    bool resizable;
    bool maximizable;
    bool minimizable;
    bool closable;
    bool decorated;    // off: the page draws its own title bar and window controls
    bool transparent;  // where the page paints nothing, the desktop shows through
    bool shadow;
    bool visible;
    bool focused;
    bool skip_taskbar;
};

// Placed by the system (no position, not centred); not maximised, full screen or on top.
inline constexpr WindowSettings main_window{
    .label = "main",
    .title = "Tessarel",
    .size = {1100, 720},
    .min_size = {760, 520},
    .resizable = true,
    .maximizable = true,
    .minimizable = true,
    .closable = true,
    .decorated = false,
    .transparent = true,
    .shadow = true,
    .visible = true,
    .focused = true,
    .skip_taskbar = false,
};

// The window background where the screen has no compositor and transparency would show black:
// the page's own base colour, opaque.
struct Rgba {
    double red;
    double green;
    double blue;
    double alpha;
};
inline constexpr Rgba opaque_fallback_background{0.086, 0.094, 0.114, 1.0};

// Threads that run command bodies (scans, reads, saves, the folder picker's wait).
inline constexpr int command_threads = 4;

}  // namespace tessarel::host::config
