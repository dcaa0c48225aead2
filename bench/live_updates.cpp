// Host side of live updates on a large tree: the full scan, what watching costs (time to watch
// every folder, memory), and for one new file and for a burst of 10,000 new files the time until
// the change is listed, the watch thread's CPU time for it and the number of updates it made.
//
//   live_updates TREE [git]   (TREE is changed: a sub-folder "live-bench" is made in it and
//                              removed; "git" scans and lists with Git's ignore rules)
//
// Watches cost kernel memory, not ours: the figure given is the growth of the kernel's slab
// memory (inotify marks and the inodes and dentries they keep cached) while watching starts.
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

long meminfo_kb(const std::string& field) {
    std::ifstream meminfo("/proc/meminfo");
    for (std::string line; std::getline(meminfo, line);) {
        if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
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
    if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "git")) {
        std::cerr << "usage: live_updates TREE [git]\n";
        return 2;
    }
    const std::string root = argv[1];
    std::cout << std::unitbuf;
    const ScanOptions options{.ignore_rules = argc == 3 ? IgnoreRules::git : IgnoreRules::names};
    std::vector<double> scans;
    ProjectTree tree;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        auto scanned = read_project_tree(root, options);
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
    const long slab_before = meminfo_kb("Slab");
    const auto start = Clock::now();
    auto watch = TreeWatch::start(root, tree, {.scan = options}, [&](TreeChange change) {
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
              << " ms, resident memory +" << (rss_kb() - rss_before) / 1024.0
              << " MB, kernel slab memory +" << (meminfo_kb("Slab") - slab_before) / 1024.0
              << " MB" << ((*watch)->watched_folders() < tree.folders.size() ? " (watch limit reached)" : "")
              << "\n";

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
    // A new file in a new folder, and one in a folder that was there from the start (the root's
    // first listed sub-folder).
    std::string old_folder;
    for (const auto& entry : tree.folders[0].entries) {
        if (entry.is_directory()) {
            old_folder = std::string(tree.folders[0].name_of(entry));
            break;
        }
    }
    const std::string in_old = old_folder + "/live-bench-one.txt";
    for (const std::string& where : {std::string("live-bench/one.txt"), in_old}) {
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
                  << " ms later (of which 120 ms settling), watch thread CPU "
                  << seen.cpu_ms - cpu_before << " ms = "
                  << 100.0 * (seen.cpu_ms - cpu_before) / scans[2] << "% of a full scan\n";
    }
    std::filesystem::remove(root + "/" + in_old);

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
