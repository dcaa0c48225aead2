// Host side of live updates on a large tree: the full scan, what watching costs (time to watch
// every folder, memory), and for one new file and for a burst of 10,000 new files the time until
// the change is listed, the watch thread's CPU time for it and the number of updates it made.
//
//   live_updates TREE   (TREE is changed: a sub-folder "live-bench" is made in it and removed)
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "project/tree_scan.hpp"
#include "project/tree_watch.hpp"

using namespace tessarel::project;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

long rss_kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    return -1;
}

struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    int updates = 0;
    double cpu_ms = 0;  // the watch thread's CPU time, summed over the updates
    double last_cpu = -1;
    std::vector<std::string> names;  // of the latest listing of live-bench
};

void touch(const std::string& path) {
    std::ofstream(path).put('x');
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: live_updates TREE\n";
        return 2;
    }
    const std::string root = argv[1];
    std::vector<double> scans;
    ProjectTree tree;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        auto scanned = read_project_tree(root);
        scans.push_back(ms_since(start));
        if (!scanned) {
            std::cerr << scanned.error() << "\n";
            return 1;
        }
        tree = std::move(*scanned);
    }
    std::sort(scans.begin(), scans.end());
    std::cout << "full scan, median of 5: " << scans[2] << " ms, " << tree.folders.size()
              << " folders\n";

    const std::string bench = root + "/live-bench";
    std::filesystem::remove_all(bench);
    Seen seen;
    const long rss_before = rss_kb();
    const auto start = Clock::now();
    auto watch = TreeWatch::start(root, tree, {}, [&](TreeChange change) {
        std::lock_guard lock(seen.mutex);
        const double cpu = thread_cpu_ms();
        // The first call's base is the thread's start; later ones count from the previous call.
        seen.cpu_ms += cpu - std::max(0.0, seen.last_cpu);
        seen.last_cpu = cpu;
        ++seen.updates;
        for (const auto& update : change.folders) {
            if (update.relative_path != "live-bench") continue;
            seen.names.clear();
            const auto& folder = update.listing.folders[0];
            for (const auto& entry : folder.entries) seen.names.emplace_back(folder.name_of(entry));
        }
        seen.changed.notify_all();
    });
    if (!watch) {
        std::cerr << watch.error() << "\n";
        return 1;
    }
    std::cout << "watching " << (*watch)->watched_folders() << " folders took " << ms_since(start)
              << " ms, resident memory +" << (rss_kb() - rss_before) / 1024.0 << " MB\n";

    const auto wait_names = [&](std::size_t count) {
        std::unique_lock lock(seen.mutex);
        seen.changed.wait(lock, [&] { return seen.names.size() == count; });
    };

    // One new folder (made first, settled) and then one new file in it.
    std::filesystem::create_directory(bench);
    {
        std::unique_lock lock(seen.mutex);
        seen.changed.wait(lock, [&] { return seen.updates >= 1; });
    }
    for (const char* where : {"live-bench/one.txt", "Documentation/live-bench-one.txt"}) {
        int before;
        double cpu_before;
        {
            std::lock_guard lock(seen.mutex);
            before = seen.updates;
            cpu_before = seen.cpu_ms;
        }
        const auto made = Clock::now();
        touch(root + "/" + where);
        std::unique_lock lock(seen.mutex);
        seen.changed.wait(lock, [&] { return seen.updates > before; });
        std::cout << "one new file (" << where << "): listed " << ms_since(made)
                  << " ms later (of which 200 ms settling), watch thread CPU "
                  << seen.cpu_ms - cpu_before << " ms = "
                  << 100.0 * (seen.cpu_ms - cpu_before) / scans[2] << "% of a full scan\n";
    }
    std::filesystem::remove(root + "/Documentation/live-bench-one.txt");

    int before;
    double cpu_before;
    {
        std::unique_lock lock(seen.mutex);
        seen.changed.wait_for(lock, std::chrono::seconds(2));
        before = seen.updates;
        cpu_before = seen.cpu_ms;
    }
    const auto burst = Clock::now();
    for (int i = 0; i < 10000; ++i) touch(bench + "/f" + std::to_string(i));
    const double writing = ms_since(burst);
    wait_names(10001);
    std::cout << "burst of 10,000 new files (written in " << writing << " ms): listed "
              << ms_since(burst) << " ms after the first, " << seen.updates - before
              << " updates, watch thread CPU " << seen.cpu_ms - cpu_before << " ms\n";

    watch->reset();
    std::filesystem::remove_all(bench);
    return 0;
}
