// A folder that a launch asked the running window to open, kept until the page takes it. The
// launch that asked is told whether it was served: yes once the page has taken the folder (or a
// later launch replaced it), no when the window closes first, so that it can start a window of
// its own instead of being lost.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace tessarel::host::gtk {

class OpenRequest {
  public:
    using Answer = std::function<void(bool served)>;

    OpenRequest() = default;
    OpenRequest(const OpenRequest&) = delete;
    OpenRequest& operator=(const OpenRequest&) = delete;
    ~OpenRequest() { drop(); }

    // A later request replaces an earlier one that the page has not taken yet: the user's last
    // launch wins, and the earlier launch counts as served.
    void set(std::string folder, Answer answer = {}) {
        answer_now(true);
        folder_ = std::move(folder);
        answer_ = std::move(answer);
    }

    // The page takes the folder; the launch that asked is served.
    std::optional<std::string> take() {
        auto folder = std::move(folder_);
        folder_.reset();
        answer_now(true);
        return folder;
    }

    // The window is going away: a folder not taken yet was not served.
    void drop() {
        folder_.reset();
        answer_now(false);
    }

  private:
    void answer_now(bool served) {
        if (auto answer = std::exchange(answer_, {})) answer(served);
    }

    std::optional<std::string> folder_;
    Answer answer_;
};

}  // namespace tessarel::host::gtk
