// The zoom of the whole page (Ctrl+=, Ctrl+-, Ctrl+0): the steps it moves in, and the file
// beside the web view's data that keeps it across restarts.
#pragma once

#include <filesystem>

namespace tessarel::host::gtk {

enum class ZoomStep { in, out, reset };

inline constexpr double default_zoom = 1.0;

// The next zoom level from `current`: the next larger or smaller of the fixed levels (a level
// between two steps to the nearer one first), or 1 for reset. At either end it stays.
double next_zoom(double current, ZoomStep step);

// The level kept in `file`; 1 when it is missing, unreadable, or holds anything but a number in
// the range of the levels.
double read_zoom(const std::filesystem::path& file);

// Keeps `level` in `file` (written whole through a temporary, so a crash leaves the old or the
// new value). Answers false when it could not be written; the zoom then lasts this run only.
bool write_zoom(const std::filesystem::path& file, double level);

}  // namespace tessarel::host::gtk
