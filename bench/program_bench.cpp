// Whole-program benchmarks of the undertow program:
//   - from launch to the first interactive start screen (the start panel shown, MenuManager.OnStartMenu in
//     the trace), and peak memory by then, for a headless start and a windowed start under Xvfb;
//   - headless speed: simulated game seconds per wall second for an hour of autoplay.
// Prints one table of each. undertow_program_bench [--program PATH] [--repeat N] [--minutes M]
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
    struct Row {
        const char* name;
        std::vector<double> seconds;
        long peakKb = 0;
    };
    Row headless{"headless", {}, 0}, windowed{"windowed (Xvfb)", {}, 0},
        software{"windowed, software", {}, 0};
    for (int i = 0; i < repeat; ++i) {
        fs::remove_all(work / "data");
        const Launch h = launch(program,
                                {"--headless", "--data-dir", (work / "data").string(), "--script",
                                 (work / "start.txt").string(), "--trace", "-"},
                                "");
        if (h.seconds < 0) die("the headless start never showed the start panel");
        headless.seconds.push_back(h.seconds);
        headless.peakKb = std::max(headless.peakKb, h.peakKb);
    }
    std::string display;
    const pid_t xvfb = startXvfb(display);
    for (int i = 0; i < repeat; ++i) {
        fs::remove_all(work / "data");
        const Launch w = launch(program, {"--data-dir", (work / "data").string(), "--trace", "-"}, display);
        if (w.seconds < 0) die("the windowed start never showed the start panel");
        windowed.seconds.push_back(w.seconds);
        windowed.peakKb = std::max(windowed.peakKb, w.peakKb);
        // The same with SDL's own software renderer instead of Mesa's software OpenGL, which Xvfb offers.
        fs::remove_all(work / "data");
        const Launch sw =
            launch(program, {"--data-dir", (work / "data").string(), "--trace", "-"}, display, "software");
        if (sw.seconds < 0) die("the windowed start with the software renderer never showed the start panel");
        software.seconds.push_back(sw.seconds);
        software.peakKb = std::max(software.peakKb, sw.peakKb);
    }
    ::kill(xvfb, SIGTERM);
    ::waitpid(xvfb, nullptr, 0);

    std::printf("%-20s %14s %14s %12s\n", "start", "median ms", "slowest ms", "peak MB");
    for (const Row* r : {&headless, &windowed, &software}) {
        std::printf("%-20s %14.0f %14.0f %12.1f\n", r->name, 1e3 * median(r->seconds),
                    1e3 * *std::max_element(r->seconds.begin(), r->seconds.end()), r->peakKb / 1024.0);
    }

    // ---- headless speed ----
    const long long frames = static_cast<long long>(minutes * 3600.0);
    std::printf("\n%-20s %14s %14s %12s\n", "autoplay", "game s", "wall s", "x real time");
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
        std::printf("%-20s %14.0f %14.2f %12.0f\n", ("seed " + std::to_string(seed)).c_str(), game, wall,
                    wall > 0 ? game / wall : 0.0);
    }
    fs::remove_all(work);
    return 0;
}
