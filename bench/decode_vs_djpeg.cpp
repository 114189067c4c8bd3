// The classroom map's decode against djpeg, libjpeg-turbo's own tool, on the same file.
//
// Both run as processes of their own, alternately: `djpeg -outfile /dev/null map.jpg` and
// `map-decode map.jpg` (the toolkit's decoder, nothing else in the process). A process
// also costs its start-up, so each tool is run on a tiny JPEG as well, made here with
// the same settings as the map (colour, progressive); the decode's own cost is the run
// on the map minus the run on the tiny picture. The budget compares CPU time (user +
// system, from wait4), which other programs on the machine disturb less than wall time.
//
// The toolkit's decoder keeps the decoded picture (1.1 MB for the map), djpeg writing PPM
// keeps nothing; djpeg writing BMP (which keeps the whole picture, bottom rows first) is
// the like for like.
//
// usage: decode-vs-djpeg MAP.jpg MAP-DECODE [RUNS]
#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PictureFiles.h"
#include "Stats.h"

extern char** environ;

namespace {

using bench::Fmt;
using bench::Median;

// A 16x16 colour picture, progressive like the map.
bool WriteTinyJpeg(const std::string& path) {
    std::vector<JSAMPLE> samples;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c : {x * 16, y * 16, 128}) samples.push_back(static_cast<JSAMPLE>(c));
    const auto bytes = picture_files::EncodeJpeg({.progressive = true, .quality = 90}, samples);
    std::FILE* file = bytes ? std::fopen(path.c_str(), "wb") : nullptr;
    if (!file) return false;
    const bool written = std::fwrite(bytes->data(), 1, bytes->size(), file) == bytes->size();
    return std::fclose(file) == 0 && written;
}

struct Timing {
    double wall = 0;    // ms from spawn to exit
    double cpu = 0;     // ms of user + system time
    double faults = 0;  // minor page faults: fresh pages of memory the process touched
};

Timing RunOnce(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const double start = bench::MonotonicSeconds();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::perror(argv[0]);
        std::exit(2);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double end = bench::MonotonicSeconds();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(2);
    }
    return {(end - start) * 1e3, bench::Milliseconds(usage.ru_utime) + bench::Milliseconds(usage.ru_stime),
            static_cast<double>(usage.ru_minflt)};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: decode-vs-djpeg MAP.jpg MAP-DECODE [RUNS]\n");
        return 2;
    }
    const std::string map = argv[1];
    const std::string ours = argv[2];
    const int runs = argc > 3 ? std::atoi(argv[3]) : 100;
    char dir[] = "/tmp/decode-vs-djpeg-XXXXXX";
    if (!mkdtemp(dir)) return 2;
    const std::string tiny = std::string(dir) + "/tiny.jpg";
    if (!WriteTinyJpeg(tiny)) return 2;

    // The kinds of run, in a rotating order so that none always follows another.
    struct Kind {
        const char* name;
        std::vector<std::string> command;
        std::vector<double> wall, cpu, faults;
    };
    std::vector<Kind> kinds = {
        {"djpeg, map", {"djpeg", "-outfile", "/dev/null", map}, {}, {}, {}},
        {"toolkit decoder, map", {ours, map}, {}, {}, {}},
        {"djpeg, 16x16 picture", {"djpeg", "-outfile", "/dev/null", tiny}, {}, {}, {}},
        {"toolkit decoder, 16x16 picture", {ours, tiny}, {}, {}, {}},
        // BMP rows go bottom first, so djpeg keeps the whole picture (3 bytes a pixel) before
        // it writes any: the like of what the program must do.
        {"djpeg keeping the whole picture (-bmp), map", {"djpeg", "-bmp", "-outfile", "/dev/null", map}, {}, {}, {}},
    };
    for (const Kind& k : kinds) RunOnce(k.command);  // warm the file cache and the loader
    for (int r = 0; r < runs; ++r)
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            Kind& k = kinds[(i + static_cast<std::size_t>(r)) % kinds.size()];
            const Timing t = RunOnce(k.command);
            k.wall.push_back(t.wall);
            k.cpu.push_back(t.cpu);
            k.faults.push_back(t.faults);
        }
    std::remove(tiny.c_str());
    rmdir(dir);

    for (const Kind& k : kinds)
        bench::Row(std::string("process run: ") + k.name + " (ms, " + std::to_string(runs) + " runs)",
                   "CPU " + bench::Describe(bench::SpreadOf(k.cpu), 2) + "; wall " + Fmt(Median(k.wall), 2) +
                       "; page faults " + Fmt(Median(k.faults), 0),
                   "", "");
    const double djpegCpu = Median(kinds[0].cpu) - Median(kinds[2].cpu);
    const double oursCpu = Median(kinds[1].cpu) - Median(kinds[3].cpu);
    const double djpegWall = Median(kinds[0].wall) - Median(kinds[2].wall);
    const double oursWall = Median(kinds[1].wall) - Median(kinds[3].wall);
    bench::Row("map decode, CPU less start-up: toolkit ÷ djpeg (ms)",
               Fmt(oursCpu, 2) + " ÷ " + Fmt(djpegCpu, 2) + " = " + Fmt(oursCpu / djpegCpu, 2), "≤ 1.10",
               bench::Verdict(oursCpu / djpegCpu <= 1.10));
    bench::Row("map decode, wall less start-up: toolkit ÷ djpeg (ms)",
               Fmt(oursWall, 2) + " ÷ " + Fmt(djpegWall, 2) + " = " + Fmt(oursWall / djpegWall, 2), "", "");
    const double keepingCpu = Median(kinds[4].cpu) - Median(kinds[2].cpu);
    bench::Row("map decode, CPU less start-up: toolkit ÷ djpeg keeping the whole picture (-bmp) (ms)",
               Fmt(oursCpu, 2) + " ÷ " + Fmt(keepingCpu, 2) + " = " + Fmt(oursCpu / keepingCpu, 2), "", "");
    return 0;
}
