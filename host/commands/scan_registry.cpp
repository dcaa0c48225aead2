#include "commands/scan_registry.hpp"

#include <algorithm>

namespace tessarel::host {
namespace {

// Cancels of scans that have not started yet; a page cancels one scan at a time.
constexpr std::size_t kEarlyCancelLimit = 64;

}  // namespace

ScanRegistry::Entry ScanRegistry::start(std::string id) {
    auto control = std::make_shared<project::ScanControl>();
    if (id.empty()) return Entry(nullptr, std::move(id), std::move(control));
    std::lock_guard lock(mutex_);
    const auto early = std::find(early_cancels_.begin(), early_cancels_.end(), id);
    if (early != early_cancels_.end()) {
        control->cancelled = true;
        early_cancels_.erase(early);
    }
    // A second scan under a running scan's id is not registered, so it cannot end the first
    // one's entry; it can still run and be cancelled through its own control.
    if (!running_.emplace(id, control).second) return Entry(nullptr, std::move(id), control);
    return Entry(this, std::move(id), std::move(control));
}

std::optional<std::uint64_t> ScanRegistry::progress(std::string_view id) const {
    std::lock_guard lock(mutex_);
    const auto found = running_.find(std::string(id));
    if (found == running_.end()) return std::nullopt;
    return found->second->entries.load(std::memory_order_relaxed);
}

void ScanRegistry::cancel(std::string_view id) {
    if (id.empty()) return;
    std::lock_guard lock(mutex_);
    const auto found = running_.find(std::string(id));
    if (found != running_.end()) {
        found->second->cancelled = true;
        return;
    }
    if (std::find(early_cancels_.begin(), early_cancels_.end(), id) != early_cancels_.end()) return;
    early_cancels_.emplace_back(id);
    if (early_cancels_.size() > kEarlyCancelLimit) early_cancels_.pop_front();
}

void ScanRegistry::finish(const std::string& id) {
    std::lock_guard lock(mutex_);
    running_.erase(id);
}

ScanRegistry& ScanRegistry::shared() {
    static ScanRegistry registry;
    return registry;
}

}  // namespace tessarel::host
