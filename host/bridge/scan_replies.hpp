// The page's replies still waiting for a scan, by the id the page gave the scan, so that a cancel
// can answer its scan at once. The walk runs at a low priority: on a busy machine it can take a
// few hundred milliseconds to come round to the stop request and wind down, and the page should
// not wait for that. The walk's own answer, when it comes, finds its reply taken and is dropped.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tessarel::host::bridge {

template <class Reply>
class ScanReplies {
  public:
    // Holds `reply` as the one of scan `id` until it is taken or released; a later reply under
    // the same id replaces it. An empty id (a scan with no name) holds nothing.
    void hold(const std::string& id, const std::shared_ptr<Reply>& reply) {
        if (!id.empty()) replies_[id] = reply;
    }

    // The waiting reply of scan `id`, no longer held: answering it is now the caller's job.
    // Null when none waits (the scan answered already, or never was).
    std::shared_ptr<Reply> take(std::string_view id) {
        const auto found = replies_.find(std::string(id));
        if (found == replies_.end()) return nullptr;
        auto reply = found->second.lock();
        replies_.erase(found);
        return reply;
    }

    // The scan answers by itself: forgets `reply` if it is still the one held under `id`.
    void release(std::string_view id, const Reply* reply) {
        const auto found = replies_.find(std::string(id));
        if (found == replies_.end()) return;
        const auto held = found->second.lock();
        if (held == nullptr || held.get() == reply) replies_.erase(found);
    }

    // Forgets every reply: the page that waits for them is gone.
    void clear() { replies_.clear(); }
    std::size_t size() const { return replies_.size(); }

  private:
    std::unordered_map<std::string, std::weak_ptr<Reply>> replies_;
};

}  // namespace tessarel::host::bridge
