// What a running tree scan shares with whoever watches it: how many entries it has listed so far,
// and a request to stop. Both are read and written from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace tessarel::project {

struct ScanControl {
    std::atomic<std::uint64_t> entries{0};  // listed so far, ignored entries left out
    std::atomic<bool> cancelled{false};     // set to stop the walk at its next folder
};

// The message of a scan stopped through its ScanControl.
inline constexpr std::string_view scan_cancelled_message = "The scan was cancelled.";

}  // namespace tessarel::project
