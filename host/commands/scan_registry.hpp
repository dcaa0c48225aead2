// The tree scans running for the page, by the id the page gave each one, so that the page can
// read how far a scan has come and stop it. A scan is known only while it runs.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "project/scan_control.hpp"

namespace tessarel::host {

class ScanRegistry {
  public:
    // Registers a scan under `id` for as long as the returned handle lives. A cancel that came
    // before the scan started (the two calls run on different threads) is not lost: the scan
    // starts cancelled. An empty id registers nothing and gives a control of its own.
    class Entry;
    Entry start(std::string id);
    // Entries listed so far by the scan `id`; nullopt when no such scan runs.
    std::optional<std::uint64_t> progress(std::string_view id) const;
    // Asks the scan `id` to stop; remembered for a while if it has not started yet.
    void cancel(std::string_view id);

    static ScanRegistry& shared();

  private:
    void finish(const std::string& id);

    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<project::ScanControl>> running_;
    std::deque<std::string> early_cancels_;  // oldest first, a bounded number
};

class ScanRegistry::Entry {
  public:
    Entry(ScanRegistry* registry, std::string id, std::shared_ptr<project::ScanControl> control)
        : registry_(registry), id_(std::move(id)), control_(std::move(control)) {}
    ~Entry() {
        if (registry_) registry_->finish(id_);
    }
    Entry(Entry&& other) noexcept
        : registry_(std::exchange(other.registry_, nullptr)),
          id_(std::move(other.id_)),
          control_(std::move(other.control_)) {}
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    Entry& operator=(Entry&&) = delete;

    project::ScanControl& control() const { return *control_; }

  private:
    ScanRegistry* registry_;
    std::string id_;
    std::shared_ptr<project::ScanControl> control_;
};

}  // namespace tessarel::host
