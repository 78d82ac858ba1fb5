// Whole-program benchmarks of the undertow program:
//   - from launch to the first interactive start screen (the start panel shown, MenuManager.OnStartMenu in
//     the trace), and peak memory by then, for a headless start and a windowed start under Xvfb (with
//     Mesa's software OpenGL, which Xvfb offers, and with SDL's own software renderer); each through the
//     loading screen, which waits one real second by design (a virtual one headless), and straight into
//     the main scene (--scene), which skips it;
//   - headless speed: simulated game seconds per wall second for an hour of autoplay, three seeds.
// Prints one table of each. undertow_program_bench [--program PATH] [--repeat N] [--minutes M]
#include "bench_table.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Launch {
    double seconds = -1.0; // to the start screen; < 0: never reached
    long peakKb = 0;
};

[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "undertow_program_bench: %s\n", why.c_str());
    std::exit(2);
}

long peakOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

// Starts the program with its standard output (the trace) on a pipe, line-buffered through stdbuf so each
// record arrives when it is written; waits for the start panel, takes the peak memory, then stops it.
Launch launch(const std::string& program, const std::vector<std::string>& args, const std::string& display,
              const char* renderDriver = nullptr) {
    int out[2];
    if (::pipe(out) != 0) die("no pipe");
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
        if (renderDriver != nullptr) ::setenv("SDL_RENDER_DRIVER", renderDriver, 1);
        std::vector<std::string> all{"stdbuf", "-oL", program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp("stdbuf", argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    Launch r;
    std::string line;
    char buf[4096];
    bool seen = false;
    for (ssize_t n; !seen && (n = ::read(out[0], buf, sizeof buf)) > 0;) {
        for (ssize_t i = 0; i < n && !seen; ++i) {
            if (buf[i] != '\n') {
                line += buf[i];
                continue;
            }
            if (line.find("\"MenuManager.OnStartMenu\"") != std::string::npos) {
                r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
                r.peakKb = peakOf(pid);
                seen = true;
            }
            line.clear();
        }
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    ::close(out[0]);
    if (r.peakKb == 0) r.peakKb = usage.ru_maxrss;
    return r;
}

// A display of our own: Xvfb on a free number, ready when its socket exists.
pid_t startXvfb(std::string& display) {
    for (int n = 90; n < 140; ++n) {
        if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
        display = ":" + std::to_string(n);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 100; ++i) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) return pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        die("Xvfb did not start");
    }
    die("no free display number for Xvfb");
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    std::string program = UNDERTOW_PROGRAM;
    int repeat = 5;
    double minutes = 60.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--program")
            program = argv[i + 1];
        else if (a == "--repeat")
            repeat = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--minutes")
            minutes = std::max(0.1, std::atof(argv[i + 1]));
        else
            die("usage: undertow_program_bench [--program PATH] [--repeat N] [--minutes M]");
    }
    const fs::path work = fs::temp_directory_path() / ("undertow-bench-" + std::to_string(::getpid()));
    fs::create_directories(work);
    std::ofstream(work / "start.txt") << "until event MenuManager.OnStartMenu max 6000\nquit\n";

    // ---- launch to the start screen ----
    struct Start {
        std::string name;
        bool windowed;
        bool direct; // straight into the main scene
        const char* renderDriver;
        std::vector<double> seconds;
        long peakKb = 0;
    };
    std::vector<Start> starts{
        {"headless, through the loading screen", false, false, nullptr, {}, 0},
        {"headless, straight into the main scene", false, true, nullptr, {}, 0},
        {"windowed (Xvfb, Mesa GL), through the loading screen", true, false, nullptr, {}, 0},
        {"windowed (Xvfb, Mesa GL), straight into the main scene", true, true, nullptr, {}, 0},
        {"windowed (Xvfb, SDL software), straight into the main scene", true, true, "software", {}, 0},
    };
    const std::string mainScene = (fs::path(UNDERTOW_SOURCE_ASSETS) / "scenes" / "MainScene.json").string();
    std::string display;
    const pid_t xvfb = startXvfb(display);
    for (int i = 0; i < repeat; ++i) {
        for (Start& s : starts) {
            fs::remove_all(work / "data");
            std::vector<std::string> args{"--data-dir", (work / "data").string(), "--trace", "-"};
            if (!s.windowed)
                args.insert(args.end(), {"--headless", "--script", (work / "start.txt").string()});
            if (s.direct) args.insert(args.end(), {"--scene", mainScene});
            const Launch l = launch(program, args, s.windowed ? display : "", s.renderDriver);
            if (l.seconds < 0) die(s.name + ": the start panel never showed");
            s.seconds.push_back(l.seconds);
            s.peakKb = std::max(s.peakKb, l.peakKb);
        }
    }
    ::kill(xvfb, SIGTERM);
    ::waitpid(xvfb, nullptr, 0);

    std::vector<TableRow> rows;
    for (const Start& s : starts) {
        rows.push_back({s.name + ": median / slowest",
                        formatSeconds(median(s.seconds)) + " / " +
                            formatSeconds(*std::max_element(s.seconds.begin(), s.seconds.end())),
                        s.direct ? "< 500 ms" : ""});
        rows.push_back({"  peak memory by then (most of " + std::to_string(repeat) + ")",
                        formatNumber(static_cast<double>(s.peakKb) / 1024.0) + " MB", "< 100 MB"});
    }
    printTable("From launch to the first interactive start screen (" + std::to_string(repeat) +
                   " starts each)",
               rows);

    // ---- headless speed ----
    const long long frames = static_cast<long long>(minutes * 3600.0);
    rows.clear();
    double allGame = 0.0, allWall = 0.0;
    for (int seed = 1; seed <= 3; ++seed) {
        fs::remove_all(work / "data");
        const fs::path log = work / "speed.log";
        const std::string cmd = program + " --headless --autoplay --seed " + std::to_string(seed) +
                                " --frames " + std::to_string(frames) + " --data-dir " +
                                (work / "data").string() + " 2>" + log.string();
        const auto t0 = Clock::now();
        if (std::system(cmd.c_str()) != 0) die("the autoplay run failed; see " + log.string());
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        std::ifstream in(log);
        double game = 0.0;
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find(" s of game time");
            if (at == std::string::npos) continue;
            const auto from = line.rfind(' ', at - 1);
            game = std::atof(line.substr(from + 1, at - from - 1).c_str());
        }
        allGame += game;
        allWall += wall;
        rows.push_back({"seed " + std::to_string(seed) + ": " + formatNumber(game, 0) + " game s in " +
                            formatSeconds(wall),
                        formatNumber(wall > 0 ? game / wall : 0.0, 0) + "x", ">= 500x"});
    }
    rows.push_back({"all three", formatNumber(allWall > 0 ? allGame / allWall : 0.0, 0) + "x", ">= 500x"});
    printTable("Headless speed: game seconds per wall second, autoplay of " + formatNumber(minutes, 0) +
                   " game minutes (menus, runs and deaths, 60 frames a second), whole program",
               rows);
    fs::remove_all(work);
    return 0;
}
