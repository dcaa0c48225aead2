/*
 * Lower-cases UTF-8 text by appending the result to a caller's string. Pure ASCII input is copied
 * and its capital letters are shifted by byte arithmetic. Any other input goes through an ICU case
 * map that each thread opens once and keeps. ICU writes straight into the tail of the output
 * string, which is sized by an estimate and resized to ICU's reported length when that falls
 * short.
 */
#include "project/lower_case.hpp"

#include <unicode/ucasemap.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace tessarel::project {
namespace {

struct CaseMapCloser {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// One case map per thread: a UCaseMap is not meant to be shared between threads.
UCaseMap* root_case_map() {
    // Opened on the first call in each thread and closed by CaseMapCloser when the thread ends; if
    // opening throws, the next call in that thread tries again.
    thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UCaseMap, CaseMapCloser> opened(ucasemap_open("", 0, &status));
        if (U_FAILURE(status)) throw std::runtime_error(u_errorName(status));
        return opened;
    }();
    return map.get();
}

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<std::uint8_t>(c) < 0x80; });
}

}  // namespace

void append_lower_case(std::string& out, std::string_view text) {
    if (is_ascii(text)) {
        const std::size_t start = out.size();
        out.append(text);
        // Starts at the old size so that text already in `out` is left alone.
        for (std::size_t i = start; i < out.size(); ++i) {
            if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] + ('a' - 'A'));
        }
        return;
    }
    const std::size_t start = out.size();
    // Lower-casing at most triples the UTF-8 length; ICU reports the exact size otherwise.
    std::size_t capacity = text.size() * 3 + 4;
    for (;;) {
        out.resize(start + capacity);
        UErrorCode status = U_ZERO_ERROR;
        const int32_t written = ucasemap_utf8ToLower(root_case_map(), out.data() + start,
                                                     static_cast<int32_t>(capacity), text.data(),
                                                     static_cast<int32_t>(text.size()), &status);
        // On overflow `written` holds the length needed, so the next pass resizes to exactly that
        // and calls ICU again.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            capacity = static_cast<std::size_t>(written);
            continue;
        }
        if (U_FAILURE(status)) throw std::runtime_error(u_errorName(status));
        out.resize(start + static_cast<std::size_t>(written));
        return;
    }
}

std::string lower_case(std::string_view text) {
    std::string out;
    append_lower_case(out, text);
    return out;
}

}  // namespace tessarel::project
