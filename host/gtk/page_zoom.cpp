/*
 * Steps the page zoom along a fixed ascending table of levels and keeps the chosen level as one
 * decimal line in a file. Reading falls back to the default level for anything it cannot use.
 * Comparisons allow a small tolerance, so a value that differs slightly from a table entry counts
 * as that entry.
 */
#include "gtk/page_zoom.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>

namespace tessarel::host::gtk {
namespace {

constexpr std::array levels{0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
constexpr double tolerance = 0.001;

}  // namespace

double next_zoom(double current, ZoomStep step) {
    if (step == ZoomStep::reset || !std::isfinite(current)) return default_zoom;
    if (step == ZoomStep::in) {
        // Zoom in picks the first level above current by more than the tolerance. From 1.2 that is
        // 1.25, and from 1.1 it is also 1.25, not 1.1 again. Past the top, as from 9.0, it stays
        // at 3.0.
        const auto* next =
            std::ranges::find_if(levels, [&](double l) { return l > current + tolerance; });
        return next != levels.end() ? *next : levels.back();
    }
    // Zoom out searches from the top for the first level below current by more than the tolerance.
    // From 1.2 that is 1.1; from 0.5 none is found, so it stays at 0.5.
    const auto smaller =
        std::find_if(levels.rbegin(), levels.rend(), [&](double l) { return l < current - tolerance; });
    return smaller != levels.rend() ? *smaller : levels.front();
}

double read_zoom(const std::filesystem::path& file) {
    g_autofree gchar* text = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(file.c_str(), &text, &length, nullptr)) return default_zoom;
    std::string_view content(text, length);
    // Trailing newlines and spaces are dropped so that "1.75\n" reads. Leading spaces are kept, so
    // " 1.5" fails the parse below.
    while (!content.empty() && (content.back() == '\n' || content.back() == ' ')) {
        content.remove_suffix(1);
    }
    double level = 0;
    const auto [end, error] = std::from_chars(content.data(), content.data() + content.size(), level);
    if (error != std::errc{} || end != content.data() + content.size()) return default_zoom;
    // Written as a negated range test, so a NaN parsed from "nan" fails it as well as "inf" and
    // "1e308".
    if (!(level >= levels.front() - tolerance && level <= levels.back() + tolerance)) return default_zoom;
    return level;
}

bool write_zoom(const std::filesystem::path& file, double level) {
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::array<char, 32> text{};
    // One byte is held back so that the newline always fits after the shortest form of the number.
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size() - 1, level);
    if (error != std::errc{}) return false;
    *end = '\n';
    g_autoptr(GError) failure = nullptr;
    if (!g_file_set_contents(file.c_str(), text.data(), end + 1 - text.data(), &failure)) {
        g_warning("Could not keep the zoom level in %s: %s", file.c_str(), failure->message);
        return false;
    }
    return true;
}

}  // namespace tessarel::host::gtk
