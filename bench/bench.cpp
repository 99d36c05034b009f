// make bench: every figure measured side by side in one run, printed as a
// table of ratios and written to docs/performance.md.
//
//  1. one frame after a key against one bare clear of 640x480 32-bit pixels
//  2. lissajous-snapshot writing a PNG against gnuplot drawing the same curve
//  2b. a 361-frame phase sweep as an animated GIF against gnuplot's gif animate
//  2c. the frame as SVG and PDF against gnuplot's svg and pdfcairo terminals,
//      and the plate of 25 figures against its 25 icons
//  3. a 10 s WAV of a state against sox's two sines, the sweep as WAV, --listen,
//     and --bode of a stepped sine against --listen of as long a take
//  4. the sweep as MP4 against the ffmpeg command, and each video's memory by scale
//  5. under Xvfb: key press to new frame, start-up to first frame, CPU while
//     waiting for a key, and peak memory, against the least SDL2 program and
//     the least Xlib program that show a 640x480 picture, measured alongside
//  6. the web page in Chromium: start-up, size, frame time, key latency, idle
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "child.h"
#include "key_parts.h"
#include "key_rounds.h"
#include "measure.h"
#include "bgi/canvas.h"
#include "bgi/graphics.h"
#include "reading/listen.h"
#include "viewer/viewer.h"
#include "viewer_run.h"
#include "xharness.h"

namespace {

void BM_Frame(benchmark::State &state) {
    initwindow(640, 480);
    for (auto _ : state) {
        cleardevice();
        klatka();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Frame)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_Clear32(benchmark::State &state) {
    std::vector<std::uint32_t> px(640 * 480);
    for (auto _ : state) {
        std::memset(px.data(), 0, px.size() * sizeof px[0]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Clear32)->Repetitions(9)->ReportAggregatesOnly(true);

// Reading the figure from one second of 48 kHz stereo, a detuned 3 : 2.
void BM_Listen(benchmark::State &state) {
    std::vector<float> s(2 * 48000);
    for (int i = 0; i < 48000; ++i) {
        s[2 * i] = static_cast<float>(0.5 * std::sin(2 * 3.141592653589793 * 300.9 * i / 48000 + 0.3));
        s[2 * i + 1] = static_cast<float>(0.5 * std::sin(2 * 3.141592653589793 * 200 * i / 48000));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(listen(s.data(), 48000, 48000, 2));
    }
}
BENCHMARK(BM_Listen)->Repetitions(9)->ReportAggregatesOnly(true);

// Keeps the median of each benchmark's repetitions.
struct Capture : benchmark::ConsoleReporter {
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") ns[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

// Wall time of a whole process from spawn to exit, ms (a blocking wait, so
// the figure is not rounded to a polling interval).
double run_ms(const std::vector<std::string> &argv) {
    std::vector<char *> a;
    for (const auto &s : argv) a.push_back(const_cast<char *>(s.c_str()));
    a.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const auto t = Clock::now();
    pid_t pid;
    if (posix_spawn(&pid, a[0], &fa, nullptr, a.data(), environ) != 0) return -1;
    int status;
    waitpid(pid, &status, 0);
    const double ms = ms_since(t);
    posix_spawn_file_actions_destroy(&fa);
    return ms;
}

struct Window {
    double start_ms = 0;
    long peak_kb = 0;
};

// Starts a program, waits until its window shows what `shown` looks for.
template <class Shown>
Window start(XView &view, const std::string &display, const std::string &bin, const std::string &caption,
             Shown shown, std::unique_ptr<Child> &keep, const std::vector<std::string> &more_env = {}) {
    const auto t = Clock::now();
    std::vector<std::string> env = env_for(display);
    env.insert(env.end(), more_env.begin(), more_env.end());
    keep = std::make_unique<Child>(std::vector<std::string>{bin}, env);
    const XWindow w = view.find(caption, milliseconds(10000));
    Window r;
    while (w && !shown(w) && ms_since(t) < 10000) {
    }
    r.start_ms = ms_since(t);
    std::this_thread::sleep_for(milliseconds(200));
    r.peak_kb = status_kb(keep->pid(), "VmHWM:");
    return r;
}

std::string machine() {
    std::ifstream f("/proc/cpuinfo");
    std::string line, model = "unknown CPU";
    while (std::getline(f, line))
        if (line.rfind("model name", 0) == 0) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    return model + ", " + std::to_string(std::thread::hardware_concurrency()) + " cores";
}


// One row of the table, formatted as printf formats it.
template <class... Args>
void row(std::ostream &t, const char *format, Args... args) {
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    t << line;
}

// A row whose last column is its target: where this run missed it, the
// target says so.
template <class... Args>
void row_vs(std::ostream &t, bool met, const char *format, Args... args) {
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    std::string s = line;
    const std::size_t end = s.rfind(" |");
    if (!met && end != std::string::npos) s.insert(end, " **missed**");
    t << s;
}

double file_size(const std::string &path) {
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    return f ? static_cast<double>(f.tellg()) : -1.0;
}

// A whole run's peak memory, MB.
double peak_mb(const std::string &bin_dir, std::vector<std::string> argv, const std::string &in = "/dev/null") {
    argv.insert(argv.begin(), bin_dir + "/lissajous-snapshot");
    Child c(argv, this_env(), in, Child::Peak::Measured);
    c.wait(milliseconds(600000));
    return c.peak_kb() / 1024.0;
}

std::string gnuplot_script(const std::string &terminal, const std::string &out, const std::string &plot) {
    return "set terminal " + terminal + "\nset output '" + out +
           "'\nset parametric\nset samples 629\nset trange [0:6.29]\nunset key\n" + plot + "\n";
}

// 1. In process: a frame against a bare clear.
struct InProcess {
    double frame_ns, clear_ns, listen_ns;
};

InProcess in_process(int &argc, char **argv, std::ostream &t) {
    benchmark::Initialize(&argc, argv);
    Capture cap;
    benchmark::RunSpecifiedBenchmarks(&cap);
    const InProcess r{cap.ns["BM_Frame"], cap.ns["BM_Clear32"], cap.ns["BM_Listen"]};
    row_vs(t, r.frame_ns / r.clear_ns <= 1.5, "| one frame after a key | %.1f µs | bare clear of 640×480 32-bit pixels: %.1f µs | %.2f | ≤ 1.5 |\n",
        r.frame_ns / 1000, r.clear_ns / 1000, r.frame_ns / r.clear_ns);
    return r;
}

// 2. Pictures: the PNG, the GIF sweep, SVG and PDF against gnuplot, alternating.
// Returns the GIF sweep's median, for the sounds to compare with. (Long as
// its runs are many: each pair of peers side by side, then its row.)
double pictures(const std::string &bin_dir, const std::string &scratch, std::ostream &t) {
    const std::string png = scratch + ".png", gp = png + ".gp";
    std::ofstream(gp) << gnuplot_script("png size 640,480", png, "plot 8*sin(5*t), 8*sin(8*t)");
    std::vector<double> snap, gnuplot, snap4;
    for (int i = 0; i < 31; ++i) {
        snap.push_back(run_ms({bin_dir + "/lissajous-snapshot", "-o", png}));
        gnuplot.push_back(run_ms({"/usr/bin/gnuplot", gp}));
    }
    // The same at --scale 4 (2560x1920, for print).
    for (int i = 0; i < 15; ++i) snap4.push_back(run_ms({bin_dir + "/lissajous-snapshot", "--scale", "4", "-o", png}));
    std::remove(gp.c_str());
    std::remove(png.c_str());
    row_vs(t, median(snap) / median(gnuplot) <= 0.05, "| snapshot to PNG, whole process | %.1f ms | gnuplot, same curve to PNG: %.1f ms | %.3f | ≤ 0.05 |\n",
        median(snap), median(gnuplot), median(snap) / median(gnuplot));
    row(t, "| the snapshot at `--scale 4` (2560×1920) | %.1f ms | at 1×: %.1f ms | %.2f | |\n", median(snap4), median(snap),
        median(snap4) / median(snap));

    // A 361-frame phase sweep as an animated GIF against gnuplot's.
    const std::string gif = scratch + ".gif", gp_gif = gif + ".gp";
    std::ofstream(gp_gif) << gnuplot_script("gif animate delay 4 size 640,480", gif,
                                            "do for [p=0:360] { plot 8*sin(5*t + p*pi/180), 8*sin(8*t) }");
    std::vector<double> sweep, sweep_icon, sweep_gnuplot;
    double sweep_bytes = 0, icon_bytes = 0, gnuplot_bytes = 0;
    for (int i = 0; i < 5; ++i) {
        sweep.push_back(run_ms({bin_dir + "/lissajous-snapshot", "--animate", "-p", "360", "-o", gif}));
        sweep_bytes = file_size(gif);
        sweep_icon.push_back(run_ms({bin_dir + "/lissajous-snapshot", "--animate", "--icon", "-p", "360", "-o", gif}));
        icon_bytes = file_size(gif);
        sweep_gnuplot.push_back(run_ms({"/usr/bin/gnuplot", gp_gif}));
        gnuplot_bytes = file_size(gif);
    }
    std::remove(gp_gif.c_str());
    std::remove(gif.c_str());
    row_vs(t, median(sweep) / median(sweep_gnuplot) <= 0.1, "| 361-frame phase sweep to GIF, whole process | %.0f ms | gnuplot `gif animate`, same sweep: %.0f ms | %.3f | ≤ 0.1 |\n",
        median(sweep), median(sweep_gnuplot), median(sweep) / median(sweep_gnuplot));
    row_vs(t, sweep_bytes / gnuplot_bytes <= 0.5, "| size of that GIF | %.2f MB | gnuplot's: %.2f MB | %.2f | ≤ 0.5 |\n", sweep_bytes / 1e6, gnuplot_bytes / 1e6,
        sweep_bytes / gnuplot_bytes);
    row(t, "| the same sweep as the 321×321 icon | %.0f ms, %.2f MB | | | |\n", median(sweep_icon), icon_bytes / 1e6);

    // Vectors against gnuplot's svg and pdfcairo terminals.
    struct VectorRow {
        const char *name, *upper, *terminal;
    } const vectors[] = {{"svg", "SVG", "svg size 640,480"}, {"pdf", "PDF", "pdfcairo size 640/72.0,480/72.0"}};
    for (const VectorRow &v : vectors) {
        const std::string doc = scratch + "." + v.name, script = doc + ".gp";
        std::ofstream(script) << gnuplot_script(v.terminal, doc, "plot 8*sin(5*t), 8*sin(8*t)");
        std::vector<double> ours, theirs;
        double our_bytes = 0, their_bytes = 0;
        for (int i = 0; i < 15; ++i) {
            ours.push_back(run_ms({bin_dir + "/lissajous-snapshot", "-o", doc}));
            our_bytes = file_size(doc);
            theirs.push_back(run_ms({"/usr/bin/gnuplot", script}));
            their_bytes = file_size(doc);
        }
        std::remove(script.c_str());
        std::remove(doc.c_str());
        row_vs(t, median(ours) / median(theirs) <= 0.2, "| snapshot to %s, whole process | %.1f ms | gnuplot `%s`, same curve: %.1f ms | %.3f | ≤ 0.2 |\n", v.upper,
            median(ours), v.terminal, median(theirs), median(ours) / median(theirs));
        row_vs(t, our_bytes / their_bytes <= 1, "| size of that %s | %.1f KB | gnuplot's: %.1f KB | %.2f | ≤ 1 |\n", v.upper, our_bytes / 1024,
            their_bytes / 1024, our_bytes / their_bytes);
    }
    // The plate of 25 cells against its 25 icons, each a run of its own.
    const std::string plate = scratch + ".plate.png", icon = scratch + ".icon.png";
    std::vector<double> plate_ms, icons_ms;
    for (int i = 0; i < 9; ++i) {
        plate_ms.push_back(run_ms({bin_dir + "/lissajous-snapshot", "--plate", "-o", plate}));
        double all = 0;
        for (const char *ratio : {"1,1", "1,2", "1,3", "2,3", "3,5"})
            for (const char *phase : {"0", "45", "90", "135", "180"})
                all += run_ms({bin_dir + "/lissajous-snapshot", "--icon", "--from", std::string(ratio) + "," + phase, "-o", icon});
        icons_ms.push_back(all);
    }
    std::remove(plate.c_str());
    std::remove(icon.c_str());
    row_vs(t, median(plate_ms) < median(icons_ms), "| the plate, 5 ratios by 5 phases, to PNG, whole process | %.1f ms | the same 25 `--icon` runs: %.1f ms | %.2f | < 1 |\n",
        median(plate_ms), median(icons_ms), median(plate_ms) / median(icons_ms));
    return median(sweep);
}

// The peak memory of --bode on two steps of 4 minutes each at 96 kHz (1000
// and 2000 Hz, made by ffmpeg), beside --listen's of the same take's first
// minute and --bode's of two steps of a second.
void long_steps_memory(const std::string &bin_dir, const std::string &scratch, std::ostream &t) {
    const std::string steps = scratch + ".steps.flac", short_steps = scratch + ".short.flac", minute = scratch + ".minute.flac";
    auto make = [](const std::string &seconds, const std::string &out) {
        run_ms({"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=1000:r=96000:d=" + seconds, "-f", "lavfi", "-i",
                "sine=f=2000:r=96000:d=" + seconds, "-filter_complex", "[0][1]concat=n=2:v=0:a=1,pan=stereo|c0=c0|c1=0.5*c0", out});
    };
    make("240", steps);
    make("1", short_steps);
    run_ms({"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=1000:r=96000:d=60", "-af", "pan=stereo|c0=c0|c1=0.5*c0",
            minute});
    const double long_mb = peak_mb(bin_dir, {"--bode", steps}), short_mb = peak_mb(bin_dir, {"--bode", short_steps});
    const double listen_mb = peak_mb(bin_dir, {"--listen", minute});
    for (const std::string &f : {steps, short_steps, minute}) std::remove(f.c_str());
    row_vs(t, long_mb < 100, "| `--bode` of two steps of 4 minutes at 96 kHz, peak memory | %.1f MB | two steps of 1 s: %.1f MB; `--listen` of a minute at 96 kHz: %.1f MB | %+.1f MB | < 100 MB |\n",
        long_mb, short_mb, listen_mb, long_mb - short_mb);
}

// 3. Sound: 10 s of 3, 2 against sox's two sines, the sweep as WAV, the
// WAV writer's memory, and --listen (before the videos and windows make
// this process, which a child's peak counts from its fork, larger).
void sounds(const std::string &bin_dir, const std::string &scratch, double sweep_gif_ms, std::ostream &t) {
    const std::string wav = scratch + ".wav";
    std::vector<double> wav_ours, wav_sox, sweep_wav;
    for (int i = 0; i < 15; ++i) {
        wav_ours.push_back(run_ms({bin_dir + "/lissajous-snapshot", "-a", "3", "-b", "2", "--seconds", "10", "-o", wav}));
        wav_sox.push_back(run_ms({"/usr/bin/sox", "-n", "-r", "48000", "-c", "2", wav, "synth", "10", "sine", "300", "sine", "200"}));
    }
    for (int i = 0; i < 5; ++i) sweep_wav.push_back(run_ms({bin_dir + "/lissajous-snapshot", "--animate", "-p", "360", "-o", wav}));
    row_vs(t, median(wav_ours) <= median(wav_sox), "| 10 s of 3, 2 as 48 kHz 16-bit stereo WAV, whole process | %.1f ms | sox, 300 Hz and 200 Hz sines: %.1f ms | %.2f | ≤ 1 |\n",
        median(wav_ours), median(wav_sox), median(wav_ours) / median(wav_sox));
    row(t, "| the 361-frame sweep as WAV (14.4 s) | %.1f ms | the same sweep as GIF: %.0f ms | %.3f | |\n", median(sweep_wav),
        sweep_gif_ms, median(sweep_wav) / sweep_gif_ms);
    // Peak memory: 3 frames of 1 s and of 60 s, to a file and to a pipe, and 20,000 keys to a pipe.
    double wav_mb[2][2];
    for (int to_pipe = 0; to_pipe < 2; ++to_pipe)
        for (int long_frames = 0; long_frames < 2; ++long_frames) {
            std::vector<std::string> args = {"--animate", "-p", "2", "--delay", long_frames ? "60000" : "1000", "--format", "wav"};
            if (!to_pipe) args.insert(args.end(), {"-o", wav});
            wav_mb[to_pipe][long_frames] = peak_mb(bin_dir, args);
        }
    const std::string codes = wav + ".keys";
    {
        std::ofstream k(codes, std::ios::binary);
        for (int i = 0; i < 10000; ++i) k << "az";
    }
    const double keys_mb = peak_mb(bin_dir, {"--keys", "--format", "wav"}, codes);
    std::remove(codes.c_str());
    std::remove(wav.c_str());
    row_vs(t, wav_mb[0][1] - wav_mb[0][0] <= 4 && wav_mb[1][1] - wav_mb[1][0] <= 4, "| WAV of 3 frames of 60 s, peak memory: to a file, to a pipe | %.1f MB, %.1f MB | 3 frames of 1 s: %.1f MB, %.1f MB | %+.1f MB, %+.1f MB | ≤ +4 MB |\n",
        wav_mb[0][1], wav_mb[1][1], wav_mb[0][0], wav_mb[1][0], wav_mb[0][1] - wav_mb[0][0], wav_mb[1][1] - wav_mb[1][0]);
    row_vs(t, keys_mb < 20, "| WAV of 20,000 keys to a pipe, peak memory | %.1f MB | | | < 20 MB |\n", keys_mb);

    // --listen over a minute's WAV and a second's: time and memory.
    const std::string minute = wav + ".60.wav", second = wav + ".1.wav";
    run_ms({bin_dir + "/lissajous-snapshot", "-a", "3", "-b", "2", "-p", "37", "--seconds", "60", "-o", minute});
    run_ms({bin_dir + "/lissajous-snapshot", "-a", "3", "-b", "2", "-p", "37", "-o", second});
    std::vector<double> listen_minute;
    for (int i = 0; i < 7; ++i) listen_minute.push_back(run_ms({bin_dir + "/lissajous-snapshot", "--listen", minute}));
    const double listen_mb_60 = peak_mb(bin_dir, {"--listen", minute}), listen_mb_1 = peak_mb(bin_dir, {"--listen", second});
    std::remove(minute.c_str());
    std::remove(second.c_str());
    row_vs(t, median(listen_minute) < 500 && listen_mb_60 <= listen_mb_1 + 1, "| `--listen` of a minute's WAV, whole process | %.1f ms, %.1f MB | a second's: %.1f MB | | < 500 ms, the same memory |\n",
        median(listen_minute), listen_mb_60, listen_mb_1);

    // --bode of the default sweep (10.5 s) against --listen of 10.5 s of 1:1, alternating.
    const std::string sweep = wav + ".sweep.wav", one = wav + ".one.wav";
    run_ms({bin_dir + "/lissajous-snapshot", "--sweep", "100:10000:21", "-o", sweep});
    run_ms({bin_dir + "/lissajous-snapshot", "-a", "1", "-b", "1", "-p", "45", "--seconds", "10.5", "-o", one});
    std::vector<double> bode_ms, one_ms;
    for (int i = 0; i < 11; ++i) {
        bode_ms.push_back(run_ms({bin_dir + "/lissajous-snapshot", "--bode", sweep}));
        one_ms.push_back(run_ms({bin_dir + "/lissajous-snapshot", "--listen", one}));
    }
    const double bode_mb = peak_mb(bin_dir, {"--bode", sweep});
    std::remove(sweep.c_str());
    std::remove(one.c_str());
    row_vs(t, median(bode_ms) / median(one_ms) <= 1.5, "| `--bode` of the 21-step sweep (10.5 s), whole process | %.1f ms, %.1f MB | `--listen` of 10.5 s of 1:1: %.1f ms | %.2f | ≤ 1.5 |\n",
        median(bode_ms), bode_mb, median(one_ms), median(bode_ms) / median(one_ms));
    long_steps_memory(bin_dir, wav, t);
}

// 4. Video: the sweep as MP4 against the ffmpeg command making the same MP4
// from its frames as PNGs and its WAV with libx264's defaults, alternating,
// with the least PSNR of ours against the PNGs; then each kind's peak
// memory at --scale 1, 2, 4 and the largest it takes.
void videos(const std::string &bin_dir, const std::string &scratch, std::ostream &t) {
    const std::string frames_dir = scratch + ".frames";
    std::filesystem::create_directories(frames_dir);
    for (int p = 0; p <= 360; ++p) {
        char name[32];
        std::snprintf(name, sizeof name, "/%04d.png", p);
        run_ms({bin_dir + "/lissajous-snapshot", "-a", "3", "-b", "2", "-p", std::to_string(p), "-o", frames_dir + name});
    }
    const std::string sweep_wav = frames_dir + "/sweep.wav", ours = frames_dir + "/ours.mp4",
                      theirs = frames_dir + "/theirs.mp4", psnr_log = frames_dir + "/psnr.txt";
    run_ms({bin_dir + "/lissajous-snapshot", "--animate", "--from", "3,2,0", "-p", "360", "-o", sweep_wav});
    std::vector<double> mp4_ours, mp4_theirs;
    for (int i = 0; i < 5; ++i) {
        mp4_ours.push_back(run_ms({bin_dir + "/lissajous-snapshot", "--animate", "--from", "3,2,0", "-p", "360", "-o", ours}));
        mp4_theirs.push_back(run_ms({"/usr/bin/ffmpeg", "-v", "error", "-y", "-framerate", "25", "-i", frames_dir + "/%04d.png",
                                     "-i", sweep_wav, "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", theirs}));
    }
    const double mp4_bytes = file_size(ours), their_bytes = file_size(theirs);
    run_ms({"/usr/bin/ffmpeg", "-v", "error", "-i", ours, "-framerate", "25", "-i", frames_dir + "/%04d.png", "-lavfi",
            "[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr=stats_file=" + psnr_log, "-f", "null", "-"});
    double least_psnr = 99;
    {
        std::ifstream log(psnr_log);
        std::string word;
        while (log >> word)
            if (word.rfind("psnr_avg:", 0) == 0) least_psnr = std::min(least_psnr, std::atof(word.c_str() + 9));
    }
    row_vs(t, median(mp4_ours) < median(mp4_theirs), "| the 361-frame sweep to MP4 (H.264, AAC), whole process | %.0f ms | `ffmpeg` from its PNGs and WAV, libx264's defaults: %.0f ms | %.2f | < 1 |\n",
        median(mp4_ours), median(mp4_theirs), median(mp4_ours) / median(mp4_theirs));
    row_vs(t, mp4_bytes < their_bytes && least_psnr >= 28, "| size of that MP4, and its least PSNR against the PNGs | %.2f MB, %.1f dB | ffmpeg's: %.2f MB | %.2f | < 1, ≥ 28 dB |\n",
        mp4_bytes / 1e6, least_psnr, their_bytes / 1e6, mp4_bytes / their_bytes);
    // 41 frames of the sweep at each scale.
    const struct {
        const char *ext;
        int largest;
    } kinds[] = {{"mp4", 10}, {"webm", 7}, {"mkv", 5}};
    for (const auto &k : kinds) {
        std::string peaks;
        double largest_mb = 0;
        for (const int n : {1, 2, 4, k.largest}) {
            const double mb = peak_mb(bin_dir, {"--animate", "--from", "3,2,0", "-p", "40", "--scale", std::to_string(n), "-o",
                                                frames_dir + "/peak." + k.ext});
            largest_mb = std::max(largest_mb, mb);
            char one[64];
            std::snprintf(one, sizeof one, "%s%d×: %.0f MB", peaks.empty() ? "" : ", ", n, mb);
            peaks += one;
        }
        row_vs(t, largest_mb < 1536, "| a 41-frame %s, peak memory by `--scale` (%d the largest it takes) | %s | | | < 1.5 GiB |\n", k.ext, k.largest,
            peaks.c_str());
    }
    std::filesystem::remove_all(frames_dir);
}

// Median start and peak memory (MB) of 7 starts.
struct Starts {
    std::vector<double> ms, mb;
    void add(const Window &w) { ms.push_back(w.start_ms), mb.push_back(w.peak_kb / 1024.0); }
};

// Seven starts with LISSAJOUS_SOUND=1, into a sound server of the bench's
// own whose sink plays to nowhere (or SDL's disk driver into /dev/null
// where there is no PulseAudio); *out names which.
template <class Shown>
Starts sound_starts(XView &view, Xvfb &x, const std::string &bin_dir, Shown ours_shown, const char **out) {
    const std::string pulse_dir = "/tmp/lissajous-bench-pulse-" + std::to_string(getpid());
    std::vector<std::string> sound_env = {"LISSAJOUS_SOUND=1", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"};
    std::unique_ptr<Child> pulse;
    *out = "SDL's disk driver into /dev/null";
    if (access("/usr/bin/pulseaudio", X_OK) == 0) {
        mkdir(pulse_dir.c_str(), 0700);
        std::vector<std::string> env = this_env();
        env.insert(env.end(), {"HOME=" + pulse_dir, "XDG_RUNTIME_DIR=" + pulse_dir, "PULSE_RUNTIME_PATH=" + pulse_dir});
        pulse = std::make_unique<Child>(
            std::vector<std::string>{"/usr/bin/pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                     "--disable-shm=yes", "-L", "module-null-sink sink_name=nowhere", "-L",
                                     "module-native-protocol-unix socket=" + pulse_dir + "/native auth-anonymous=1"},
            env);
        for (const auto t0 = Clock::now(); access((pulse_dir + "/native").c_str(), F_OK) != 0 && ms_since(t0) < 10000;)
            std::this_thread::sleep_for(milliseconds(10));
        sound_env = {"LISSAJOUS_SOUND=1", "SDL_AUDIODRIVER=pulseaudio", "PULSE_SERVER=unix:" + pulse_dir + "/native"};
        *out = "PulseAudio, a null sink";
    }
    Starts heard;
    for (int i = 0; i < 7; ++i) {
        std::unique_ptr<Child> c;
        heard.add(start(view, x.display(), bin_dir + "/lissajous", kCaption, ours_shown, c, sound_env));
    }
    pulse.reset();
    std::filesystem::remove_all(pulse_dir);

    return heard;
}

// The viewer's CPU ticks while it waits 3 s for a key.
template <class Shown>
long idle_cpu(XView &view, Xvfb &x, const std::string &bin_dir, Shown ours_shown) {
    std::unique_ptr<Child> app;
    start(view, x.display(), bin_dir + "/lissajous", kCaption, ours_shown, app);
    const long tick0 = cpu_ticks(app->pid());
    std::this_thread::sleep_for(milliseconds(3000));
    return cpu_ticks(app->pid()) - tick0;
}

// The rows of Right (b) against its limit, at 1x and 2x, each with its parts.
void b_rows(std::ostream &t, const KeyRounds &keys_b, const KeyParts parts[3]) {
    for (int n : {1, 2}) {
        row_vs(t, keys_b.ours[n] / keys_b.limit[n] <= (n == 1 ? 1.25 : 1.5), "| Right (b) to new frame on screen, at %d×, against its limit (Xlib sending the same %d×%d rectangle with plain `XPutImage`), best p99 of 3 interleaved rounds of 500 keys | p99 %.2f ms | p99 %.2f ms | %.2f | ≤ %s |\n",
            n, keys_b.sent.w * n, keys_b.sent.h * n, keys_b.ours[n], keys_b.limit[n], keys_b.ours[n] / keys_b.limit[n],
            n == 1 ? "1.25" : "1.5");
        const KeyParts &k = parts[n];
        row(t, "| its parts at %d×, medians: the frame, the change found, the conversion and scaling in one pass, the send, the wait for the server | %.0f, %.0f, %.0f, %.0f, %.0f µs | conversion by SDL's blit, then the scaling: %.0f + %.0f µs | %.2f | |\n",
            n, k.frame, k.change, k.paint, k.send, k.wait, k.convert, k.scale, k.paint / (k.convert + k.scale));
    }
}

// 5. In a real window, on a screen with room for it at 2x: start-up, memory,
// with sound, idle CPU, and key press to frame against the least Xlib program.
// (Long as its table is: the measures share one server, so their rows are
// printed together at the end.)
bool windows(const std::string &bin_dir, std::ostream &t, std::string *notes) {
    Xvfb x(2560, 1600);
    XView view(x.display());
    if (!x.ok() || !view.ok()) {
        std::fprintf(stderr, "bench: no Xvfb\n");
        return false;
    }
    const std::vector<std::uint8_t> first = headless_frame({});
    auto ours_shown = [&](XWindow w) { return view.grab(w) == first; };
    auto yellow = [&](XWindow w) {
        const std::vector<std::uint8_t> p = view.grab(w, 640, 480);
        return !p.empty() && p[240 * 640 + 320] == 14 && p[0] == 14 && p.back() == 14;
    };
    Starts ours, sdl, xlib;
    for (int i = 0; i < 7; ++i) {
        std::unique_ptr<Child> c;
        ours.add(start(view, x.display(), bin_dir + "/lissajous", kCaption, ours_shown, c));
        c.reset();
        sdl.add(start(view, x.display(), bin_dir + "/bench/baseline_sdl", "baseline-sdl", yellow, c));
        c.reset();
        xlib.add(start(view, x.display(), bin_dir + "/bench/baseline_xlib", "baseline-xlib", yellow, c));
    }

    const char *sound_out = nullptr;
    const Starts heard = sound_starts(view, x, bin_dir, ours_shown, &sound_out);

    const long idle_ticks = idle_cpu(view, x, bin_dir, ours_shown);

    // At the desktop's scale 2: the panel's corner, 200x120 at 2x, tells the first frame.
    const std::vector<std::uint8_t> first2 = blocks(first, 640, 480, 2);
    std::vector<std::uint8_t> corner2;
    for (int y = 0; y < 120; ++y) corner2.insert(corner2.end(), &first2[y * 1280], &first2[y * 1280 + 200]);
    auto ours_shown2 = [&](XWindow win) { return view.grab(win, 200, 120) == corner2; };
    const std::vector<std::string> scale2 = {"LISSAJOUS_SCALE=2"};
    Starts ours2;
    for (int i = 0; i < 7; ++i) {
        std::unique_ptr<Child> c;
        ours2.add(start(view, x.display(), bin_dir + "/lissajous", kCaption, ours_shown2, c, scale2));
    }
    const auto start_viewer = [&](int n) {
        std::unique_ptr<Child> c;
        if (n == 1) start(view, x.display(), bin_dir + "/lissajous", kCaption, ours_shown, c);
        else start(view, x.display(), bin_dir + "/lissajous", kCaption, ours_shown2, c, scale2);
        return c;
    };
    const KeyRounds keys = key_rounds(view, x.display(), bin_dir, phase_keys(), start_viewer);
    const KeyRounds keys_b = key_rounds(view, x.display(), bin_dir, b_keys(), start_viewer);
    const KeyParts parts[3] = {{}, key_parts(x.display(), b_keys(), 1), key_parts(x.display(), b_keys(), 2)};
    const std::vector<double> &latency = keys.all_ours[1], &latency2 = keys.all_ours[2];

    const double so = median(ours.ms), ss = median(sdl.ms), sx = median(xlib.ms);
    const double mo = median(ours.mb), ms = median(sdl.mb), mx = median(xlib.mb);
    row_vs(t, percentile(latency, 0.99) < 2, "| key press to new frame on screen | median %.2f ms, p99 %.2f ms | | | p99 < 2 ms |\n", median(latency),
        percentile(latency, 0.99));
    row_vs(t, keys.ours[1] / keys.limit[1] <= 1.25, "| the same, against its limit (Xlib sending the same %d×%d rectangle), best p99 of 3 interleaved rounds of 500 keys | p99 %.2f ms | p99 %.2f ms | %.2f | ≤ 1.25 |\n",
        keys.sent.w, keys.sent.h, keys.ours[1], keys.limit[1], keys.ours[1] / keys.limit[1]);
    row_vs(t, so / ss <= 0.5, "| start to first frame on screen | %.1f ms | SDL2 defaults: %.1f ms; Xlib: %.1f ms | %.2f of SDL2; %.2f of Xlib | ≤ 0.5 of SDL2 |\n",
        so, ss, sx, so / ss, so / sx);
    row_vs(t, mo / ms <= 0.2, "| peak memory | %.1f MB | SDL2 defaults: %.1f MB; Xlib: %.1f MB | %.2f of SDL2; %.2f of Xlib | ≤ 0.2 of SDL2 |\n", mo, ms,
        mx, mo / ms, mo / mx);
    row(t, "| start to first frame, with `LISSAJOUS_SOUND=1` (%s) | %.1f ms | without: %.1f ms | %.2f | |\n", sound_out,
        median(heard.ms), so, median(heard.ms) / so);
    row(t, "| peak memory, with `LISSAJOUS_SOUND=1` | %.1f MB | without: %.1f MB | %.2f | |\n", median(heard.mb), mo,
        median(heard.mb) / mo);
    row_vs(t, percentile(latency2, 0.99) < 2, "| key press to new frame on screen, at 2× | median %.2f ms, p99 %.2f ms | at 1×: p99 %.2f ms | | p99 < 2 ms |\n",
        median(latency2), percentile(latency2, 0.99), percentile(latency, 0.99));
    row_vs(t, keys.ours[2] / keys.limit[2] <= 1.5, "| the same at 2×, against its limit (Xlib sending the same rectangle at 2×), best p99 of 3 interleaved rounds | p99 %.2f ms | p99 %.2f ms | %.2f | ≤ 1.5 |\n",
        keys.ours[2], keys.limit[2], keys.ours[2] / keys.limit[2]);
    b_rows(t, keys_b, parts);
    for (const KeyRounds *k : {&keys, &keys_b})
        row_vs(t, k->lost[1] + k->lost[2] == 0,
               "| %s: presses whose frame never came within 2 s (not timed) | %d at 1×, %d at 2× | the limit: %d, %d | | none |\n",
               k == &keys ? "a and z" : "Right and Left", k->lost[1], k->lost[2], k->limit_lost[1], k->limit_lost[2]);
    row(t, "| start to first frame on screen, at 2× | %.1f ms | at 1×: %.1f ms | %.2f | |\n", median(ours2.ms), so,
        median(ours2.ms) / so);
    row(t, "| peak memory, at 2× | %.1f MB | at 1×: %.1f MB | %.2f | |\n", median(ours2.mb), mo, median(ours2.mb) / mo);
    row(t, "| CPU while waiting for a key, 3 s | %ld ticks (of %ld per second) | | | 0 |\n", idle_ticks, sysconf(_SC_CLK_TCK));
    *notes = key_path_notes(parts, keys_b);
    return true;
}

// 6. The web page, measured in Chromium by web/bench.mjs: its rows, or
// nothing when it cannot be measured.
std::string page_rows(const std::string &bin_dir, const std::string &web_dir) {
    auto output_of = [](const std::string &cmd) {
        std::string out;
        if (FILE *p = popen(cmd.c_str(), "r")) {
            char buf[4096];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
            if (pclose(p) != 0) out.clear();
        }
        return out;
    };
    const std::string native_us = output_of(bin_dir + "/frame_hashes --time");
    const std::string wasm_us = output_of("node " + web_dir + "/frame_hashes.js --time");
    if (native_us.empty() || wasm_us.empty()) return "";
    return output_of("LISSAJOUS_PAGE=" + web_dir + "/lissajous.html node web/bench.mjs " + native_us.substr(0, native_us.find('\n')) +
                     " " + wasm_us.substr(0, wasm_us.find('\n')));
}

// --keys BIN_DIR: only the key latency against its limit, printed.
int keys_only(const std::string &bin_dir) {
    Xvfb x(2560, 1600);
    XView view(x.display());
    const std::vector<std::uint8_t> first = headless_frame({}), first2 = blocks(first, 640, 480, 2);
    std::vector<std::uint8_t> corner2;
    for (int y = 0; y < 120; ++y) corner2.insert(corner2.end(), &first2[y * 1280], &first2[y * 1280 + 200]);
    const auto start_viewer = [&](int n) {
        std::unique_ptr<Child> c;
        if (n == 1) start(view, x.display(), bin_dir + "/lissajous", kCaption, [&](XWindow w) { return view.grab(w) == first; }, c);
        else start(view, x.display(), bin_dir + "/lissajous", kCaption,
                   [&](XWindow w) { return view.grab(w, 200, 120) == corner2; }, c, {"LISSAJOUS_SCALE=2"});
        return c;
    };
    for (const auto &[name, keys] : {std::pair{"a/z, limit through MIT-SHM", phase_keys()}, std::pair{"Right/Left, limit by plain XPutImage", b_keys()}}) {
        const KeyRounds k = key_rounds(view, x.display(), bin_dir, keys, start_viewer);
        for (int n : {1, 2})
            std::printf("%s, %dx: p99 %.3f ms, its limit %.3f ms (%dx%d sent): %.2f\n", name, n, k.ours[n], k.limit[n], k.sent.w,
                        k.sent.h, k.ours[n] / k.limit[n]);
    }
    for (int n : {1, 2}) {
        const KeyParts p = key_parts(x.display(), b_keys(), n);
        std::printf("Right at %dx, medians: frame %.1f, change %.1f, paint %.1f (SDL's blit %.1f + widening %.1f), send %.1f, wait %.1f us\n",
                    n, p.frame, p.change, p.paint, p.convert, p.scale, p.send, p.wait);
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc > 2 && !std::strcmp(argv[1], "--keys")) return keys_only(argv[2]);
    // --benchmark_...: Google Benchmark's own options, the in-process benchmarks alone.
    if (argc > 1 && !std::strncmp(argv[1], "--benchmark", 11)) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    }
    const std::string out_path = argc > 1 ? argv[1] : "docs/performance.md";
    const std::string bin_dir = argc > 2 ? argv[2] : "build-bench";
    const std::string web_dir = argc > 3 ? argv[3] : "build-web";
    const std::string scratch = "/tmp/lissajous-bench-" + std::to_string(getpid());

    char date[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&now));
    std::ostringstream t;
    t << "# Performance\n\nMeasured by `make bench` on " << date << ", " << machine()
      << ", side by side in one run (medians; windows under Xvfb).\n\n"
      << "| what | this program | against | ratio | target |\n|---|---|---|---|---|\n";
    const InProcess in = in_process(argc, argv, t);
    row_vs(t, in.listen_ns / 1e6 <= 2, "| reading the figure from 1 s of 48 kHz stereo, in process | %.2f ms | | | ≤ 2 ms |\n", in.listen_ns / 1e6);
    const double sweep_gif_ms = pictures(bin_dir, scratch, t);
    sounds(bin_dir, scratch, sweep_gif_ms, t);
    videos(bin_dir, scratch, t);
    std::string notes;
    if (!windows(bin_dir, t, &notes)) return 1;
    const std::string web = page_rows(bin_dir, web_dir);
    if (web.empty()) std::fprintf(stderr, "bench: the page's figures could not be measured (make web first)\n");
    t << web << notes;
    std::fputs(t.str().c_str(), stdout);
    std::ofstream(out_path) << t.str();
    return 0;
}
