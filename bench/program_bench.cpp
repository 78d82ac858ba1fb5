// Whole-program benchmarks of the undertow program:
//   - from launch to the first interactive start screen (the start panel shown, MenuManager.OnStartMenu in
//     the trace), and peak memory by then, for a headless start and a windowed start under Xvfb (with the
//     renderer the program chooses, and with Mesa's software OpenGL asked for by SDL_RENDER_DRIVER); each
//     through the loading screen, which waits one real second by design (a virtual one headless), and
//     straight into the main scene (--scene), which skips it;
//   - the windowed game's resident memory 5 s after launch, at 1280x720 and at a phone's 2340x1080;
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
    std::string renderer; // what a window drew with, as the program said
};

[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "undertow_program_bench: %s\n", why.c_str());
    std::exit(2);
}

// A figure of /proc/PID/status in kB: "VmHWM" (peak resident), "VmRSS" (resident now).
long statusKb(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    }
    return 0;
}

// The renderer named in the program's line "undertow: drawing with NAME (...)".
std::string rendererIn(const fs::path& log) {
    std::ifstream in(log);
    const std::string mark = "drawing with ";
    for (std::string line; std::getline(in, line);) {
        if (const auto at = line.find(mark); at != std::string::npos) {
            const auto from = at + mark.size();
            return line.substr(from, line.find(' ', from) - from);
        }
    }
    return "";
}

// Starts the program with standard output and error in files, in the display and with the renderer
// asked for, if any.
pid_t start(const std::string& program, const std::vector<std::string>& args, const std::string& display,
            const char* renderDriver, int out, const fs::path& errors) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out, 1);
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(err, 2);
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
    return pid;
}

// Starts the program with its standard output (the trace) on a pipe, line-buffered through stdbuf so each
// record arrives when it is written; waits for the start panel, takes the peak memory, then stops it.
Launch launch(const std::string& program, const std::vector<std::string>& args, const std::string& display,
              const char* renderDriver, const fs::path& errors) {
    int out[2];
    if (::pipe(out) != 0) die("no pipe");
    const auto t0 = Clock::now();
    const pid_t pid = start(program, args, display, renderDriver, out[1], errors);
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
                r.peakKb = statusKb(pid, "VmHWM");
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
    r.renderer = rendererIn(errors);
    return r;
}

// The resident memory of a windowed start `after` seconds from launch (the start screen shown, its music
// playing), in kB; the renderer it drew with.
std::pair<long, std::string> residentAfter(const std::string& program, const std::vector<std::string>& args,
                                           const std::string& display, const char* renderDriver, double after,
                                           const fs::path& errors) {
    const int null = ::open("/dev/null", O_WRONLY);
    const pid_t pid = start(program, args, display, renderDriver, null, errors);
    ::close(null);
    std::this_thread::sleep_for(std::chrono::duration<double>(after));
    const long kb = statusKb(pid, "VmRSS");
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return {kb, rendererIn(errors)};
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
            // Room for a phone-sized window as well as the desktop's.
            ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "2340x1080x24", "-nolisten", "tcp",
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
        std::string name; // a window's renderer is added as the program names it
        bool windowed;
        bool direct; // straight into the main scene
        const char* renderDriver;
        std::vector<double> seconds;
        long peakKb = 0;
        std::string renderer;
    };
    std::vector<Start> starts{
        {"headless, through the loading screen", false, false, nullptr, {}, 0, ""},
        {"headless, straight into the main scene", false, true, nullptr, {}, 0, ""},
        {"windowed (Xvfb, the program's choice", true, false, nullptr, {}, 0, ""},
        {"windowed (Xvfb, the program's choice", true, true, nullptr, {}, 0, ""},
        {"windowed (Xvfb, Mesa GL asked for", true, false, "opengl", {}, 0, ""},
        {"windowed (Xvfb, Mesa GL asked for", true, true, "opengl", {}, 0, ""},
    };
    const fs::path errors = work / "stderr.txt";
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
            const Launch l = launch(program, args, s.windowed ? display : "", s.renderDriver, errors);
            if (l.seconds < 0) die(s.name + ": the start panel never showed");
            s.seconds.push_back(l.seconds);
            s.peakKb = std::max(s.peakKb, l.peakKb);
            s.renderer = l.renderer;
        }
    }

    // ---- windowed resident memory, 5 s after launch ----
    struct Resident {
        std::string size;
        const char* renderDriver;
        std::vector<double> mb;
        std::string renderer;
    };
    std::vector<Resident> residents{{"1280x720", nullptr, {}, ""},
                                    {"2340x1080", nullptr, {}, ""},
                                    {"1280x720", "opengl", {}, ""},
                                    {"2340x1080", "opengl", {}, ""}};
    for (int i = 0; i < repeat; ++i) {
        for (Resident& r : residents) {
            fs::remove_all(work / "data");
            const auto [kb, renderer] =
                residentAfter(program, {"--data-dir", (work / "data").string(), "--size", r.size}, display,
                              r.renderDriver, 5.0, errors);
            r.mb.push_back(static_cast<double>(kb) / 1024.0);
            r.renderer = renderer;
        }
    }
    ::kill(xvfb, SIGTERM);
    ::waitpid(xvfb, nullptr, 0);

    std::vector<TableRow> rows;
    for (const Start& s : starts) {
        const std::string name = s.windowed ? s.name + ": " + s.renderer + ")" : s.name;
        const std::string how = s.direct ? ", straight into the main scene" : ", through the loading screen";
        rows.push_back({(s.windowed ? name + how : name) + ": median / slowest",
                        formatSeconds(median(s.seconds)) + " / " +
                            formatSeconds(*std::max_element(s.seconds.begin(), s.seconds.end())),
                        s.direct     ? "< 500 ms"
                        : s.windowed ? "<= 1.2 s"
                                     : ""});
        rows.push_back({"  peak memory by then (most of " + std::to_string(repeat) + ")",
                        formatNumber(static_cast<double>(s.peakKb) / 1024.0) + " MB", "< 100 MB"});
    }
    printTable("From launch to the first interactive start screen (" + std::to_string(repeat) +
                   " starts each)",
               rows);

    rows.clear();
    for (const Resident& r : residents) {
        rows.push_back({"windowed " + r.size + " (" +
                            (r.renderDriver != nullptr ? "Mesa GL asked for: " : "the program's choice: ") +
                            r.renderer + "): median / most",
                        formatNumber(median(r.mb)) + " MB / " +
                            formatNumber(*std::max_element(r.mb.begin(), r.mb.end())) + " MB",
                        "< 100 MB"});
    }
    printTable("Windowed resident memory 5 s after launch, through the loading screen (" +
                   std::to_string(repeat) + " starts each)",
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
