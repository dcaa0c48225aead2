// A preview's time with project scans in flight, through the host's own command runner (the
// threads and lanes the window uses): ROUNDS previews alone, then ROUNDS previews while SCANS
// scans of TREE are always in flight, then the same with previews queued on the scan lane (how
// every command ran before they had a lane of their own). Prints medians and maxima.
//
//   tessarel_lanes_bench TREE [SCANS] [ROUNDS]
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands/command_table.hpp"
#include "config.hpp"
#include "gtk/command_runner.hpp"

namespace {

using namespace tessarel::host;
using Clock = std::chrono::steady_clock;

struct Bench {
    gtk::CommandRunner runner{config::command_threads};
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::string tree;
    nlohmann::json preview_args;
    bool scanning = false;
    int scans_in_flight = 0;
    int scans_done = 0;

    CommandJob job(std::string_view name, const nlohmann::json& args) {
        auto prepared = prepare_command(name, args, CommandContext{});
        if (!prepared) {
            std::fprintf(stderr, "bench: %s\n", prepared.error().c_str());
            std::exit(2);
        }
        return *prepared;
    }

    void start_scan() {
        ++scans_in_flight;
        runner.run(
            job("read_project_tree", {{"rootPath", tree}}),
            [this](CommandOutcome outcome) {
                --scans_in_flight;
                ++scans_done;
                if (!outcome) std::fprintf(stderr, "scan failed: %s\n", outcome.error().c_str());
                if (scanning) start_scan();
                if (!scanning && scans_in_flight == 0) g_main_loop_quit(loop);
            },
            CommandLane::scan);
    }

    double preview(CommandLane lane) {
        const auto began = Clock::now();
        bool ok = false;
        runner.run(
            job("read_file_preview", preview_args),
            [&](CommandOutcome outcome) {
                ok = outcome.has_value();
                g_main_loop_quit(loop);
            },
            lane);
        g_main_loop_run(loop);
        if (!ok) std::fprintf(stderr, "preview failed\n");
        return std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    }
};

struct Figures {
    double median;
    double max;
};

Figures figures(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.back()};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tessarel_lanes_bench TREE [SCANS] [ROUNDS]\n");
        return 2;
    }
    const int scans = argc > 2 ? std::atoi(argv[2]) : 16;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 15;

    // The previewed file: 200 KB of source text in a small project of its own.
    char pattern[] = "/tmp/tessarel-lanes-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 2;
    const std::filesystem::path project = pattern;
    {
        std::ofstream out(project / "big.ts");
        for (int i = 0; out.tellp() < 200 * 1024; ++i) {
            out << "export const value" << i << ": number = " << i * 7 << "; // a line of text\n";
        }
    }

    Bench bench;
    bench.tree = std::filesystem::canonical(argv[1]).string();
    bench.preview_args = {{"rootPath", project.string()}, {"relativePath", "big.ts"}};

    std::vector<double> alone;
    bench.preview(CommandLane::interactive);  // warm the cache
    for (int i = 0; i < rounds; ++i) alone.push_back(bench.preview(CommandLane::interactive));

    auto measure_with_scans = [&](CommandLane lane) {
        std::vector<double> times;
        bench.scanning = true;
        for (int i = 0; i < scans; ++i) bench.start_scan();
        for (int i = 0; i < rounds; ++i) times.push_back(bench.preview(lane));
        bench.scanning = false;
        while (bench.scans_in_flight > 0) g_main_context_iteration(nullptr, TRUE);
        return times;
    };
    // Let the scans reach full speed before the first preview.
    const auto with_scans = measure_with_scans(CommandLane::interactive);
    const auto shared_lane = measure_with_scans(CommandLane::scan);

    const auto a = figures(alone);
    const auto b = figures(with_scans);
    const auto c = figures(shared_lane);
    std::printf("preview alone:                          median %8.1f ms, max %8.1f ms\n", a.median,
                a.max);
    std::printf("preview, %2d scans in flight, own lane:  median %8.1f ms, max %8.1f ms (%.2fx)\n",
                scans, b.median, b.max, b.median / a.median);
    std::printf("preview, %2d scans in flight, scan lane: median %8.1f ms, max %8.1f ms (%.2fx)\n",
                scans, c.median, c.max, c.median / a.median);
    std::printf("scans finished: %d\n", bench.scans_done);
    std::filesystem::remove_all(project);
    return 0;
}
