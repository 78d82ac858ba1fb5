// The crash test: the game is killed with SIGKILL at random moments of autoplay sessions and of shopping
// sessions, again and again on the same data folder. After each kill the store file must read whole, and
// hold what the game had stored at the end of the frame before the kill, or later: at an explicit save or
// at the end of the kill's own frame. Nothing bought or scored ever goes back.
//
// What the game had stored when is learnt from a second, unkilled run of the same session from the same
// store (the game is deterministic): its trace lists every store change with its frame. The killed run
// writes a stats line after every frame, flushed, so its last line says in which frame the kill came.
//
// Then two copies of the game on one data folder, both shopping (or one playing), each killed at its own
// random moment: while they run, the test reads the store file again and again. Every read must find it
// whole (never empty, never cut short), and nothing bought or scored that one read saw may be missing from
// a later one, in the same round or any after it.
//
//   undertow_crash_test [--program PATH] [--kills N] [--pairs N] [--seed N] [--longest-ms MS] [--work DIR]
//
// The long form, run before a change to the store goes in: --kills 200 --pairs 300
#include "harness.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using harness::Values;

namespace {

struct Options {
    std::string program = UNDERTOW_PROGRAM;
    int kills = 40;
    int pairs = 40;
    std::uint64_t seed = 1;
    int longestMs = 2000;
    fs::path work;
};

Options parse(int argc, char** argv) {
    Options o;
    harness::CommandLine line(
        "undertow_crash_test",
        "[--program PATH] [--kills N] [--pairs N] [--seed N] [--longest-ms MS] [--work DIR]");
    line.option("--program", &o.program)
        .option("--kills", &o.kills)
        .option("--pairs", &o.pairs)
        .option("--seed", &o.seed)
        .option("--longest-ms", &o.longestMs)
        .option("--work", &o.work)
        .parse(argc, argv);
    if (o.kills < 0 || o.pairs < 0 || o.longestMs < 1)
        line.fail("--kills and --pairs must be 0 or more, --longest-ms at least 1");
    return o;
}

// Frames the killed run completed: the frame count of its last whole stats line.
long long framesEnded(const fs::path& stats) {
    std::ifstream in(stats, std::ios::binary);
    long long ended = 0;
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find("{\"f\":");
        if (at == 0 && line.back() == '}') ended = std::stoll(line.substr(5));
    }
    return ended;
}

bool owned(const Values& v, const std::string& key, bool skin) {
    auto it = v.find(key);
    if (it == v.end()) return false;
    return skin ? it->second == 1 : it->second != 0;
}

// A shopping trip: coins from the developer button, then up to two leaf items and two skins not yet owned.
std::string shoppingScript(const Values& store, std::mt19937_64& rng) {
    std::vector<int> leaves, skins;
    for (int i = 0; i < 9; ++i) {
        if (!owned(store, "o" + std::to_string(i), false)) leaves.push_back(i);
    }
    for (int i = 1; i < 9; ++i) {
        if (!owned(store, "Skin" + std::to_string(i), true)) skins.push_back(i);
    }
    std::shuffle(leaves.begin(), leaves.end(), rng);
    std::shuffle(skins.begin(), skins.end(), rng);
    std::string s =
        "until event MenuManager.OnStartMenu max 3000\nclick grant\nframes 2\nclick action LoadStore\n"
        "frames 5\n";
    for (std::size_t i = 0; i < std::min<std::size_t>(2, leaves.size()); ++i)
        s += "click leaf-buy " + std::to_string(leaves[i]) + "\nframes 3\n";
    s += "click action LoadSkinShop\nframes 5\n";
    for (std::size_t i = 0; i < std::min<std::size_t>(2, skins.size()); ++i)
        s += "click skin-buy " + std::to_string(skins[i]) + "\nframes 3\n";
    if (!skins.empty()) s += "click skin-select " + std::to_string(skins[0]) + "\nframes 3\n";
    s += "click action UnloadStore\nframes 30\n";
    return s;
}

// The store after the first `count` changes of the reference run.
Values replay(Values start, const std::vector<harness::StoreEvent>& events, std::size_t count) {
    for (std::size_t i = 0; i < count && i < events.size(); ++i) {
        if (!events[i].save) start[events[i].key] = events[i].value;
    }
    return start;
}

// Every state the file may hold after a kill in frame `killFrame` (frames from 0; -1: before the first):
// the end of the frame before, each explicit save during the kill's frame, and the end of the kill's frame.
std::vector<Values> allowed(const Values& start, const std::vector<harness::StoreEvent>& events,
                            long long killFrame) {
    std::vector<Values> out;
    auto through = [&](long long frame) {
        std::size_t n = 0;
        while (n < events.size() && static_cast<long long>(events[n].frame) <= frame)
            ++n;
        return n;
    };
    out.push_back(replay(start, events, through(killFrame - 1)));
    for (std::size_t i = through(killFrame - 1); i < through(killFrame); ++i) {
        if (events[i].save) out.push_back(replay(start, events, i));
    }
    out.push_back(replay(start, events, through(killFrame)));
    return out;
}

int fail(const std::string& why) {
    std::fprintf(stderr, "undertow_crash_test: FAULT: %s\n", why.c_str());
    return 1;
}

// ---- two copies on one folder ----

bool purchase(const std::string& key) {
    return (key.rfind("Skin", 0) == 0 && key != "SkinSelected") || (key.size() == 2 && key[0] == 'o');
}
bool bought(const Values& v, const std::string& key) {
    return owned(v, key, key[0] == 'S');
}

// What the reads of the store have shown so far: every later read must show it too.
struct Seen {
    std::vector<std::string> bought;
    int highScore = 0;
    bool file = false;
    long long reads = 0;
};

// One read of the store, as a player's next start would make it at that moment.
std::optional<std::string> look(const fs::path& data, Seen& seen) {
    std::error_code ec;
    if (!fs::exists(data / "settings.json", ec)) {
        if (seen.file) return std::string("the store file is gone");
        return std::nullopt;
    }
    Values now;
    if (auto err = harness::readStore(data, now)) return "a read found the store torn: " + *err;
    ++seen.reads;
    seen.file = true;
    for (const std::string& key : seen.bought) {
        if (!bought(now, key))
            return key + " was bought and saved, then lost: the store holds " + harness::describe(now);
    }
    const auto high = now.find("HighScore");
    const int highScore = high == now.end() ? 0 : high->second;
    if (highScore < seen.highScore)
        return "the high score went back from " + std::to_string(seen.highScore) + " to " +
               std::to_string(highScore);
    seen.highScore = highScore;
    for (const auto& [key, value] : now) {
        if (purchase(key) && bought(now, key) &&
            std::find(seen.bought.begin(), seen.bought.end(), key) == seen.bought.end())
            seen.bought.push_back(key);
    }
    return std::nullopt;
}

// Reads the store again and again while the copies run; the first fault ends the watch.
class Onlooker {
public:
    Onlooker(fs::path data, Seen& seen) : data_(std::move(data)), seen_(seen), thread_([this] { watch(); }) {}
    std::optional<std::string> stop() {
        stop_ = true;
        thread_.join();
        return fault_;
    }

private:
    void watch() {
        while (!stop_ && !fault_) {
            fault_ = look(data_, seen_);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    fs::path data_;
    Seen& seen_;
    std::atomic<bool> stop_{false};
    std::optional<std::string> fault_;
    std::thread thread_;
};

// A copy's own lines about the store: at most the one saying another copy has the folder, nothing else
// (no failed save, no file moved or kept aside, no lock it could not take).
std::optional<std::string> storeLines(const fs::path& log, bool& readOnly) {
    std::ifstream in(log, std::ios::binary);
    readOnly = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find("another copy of the game is using this data folder") != std::string::npos) {
            if (readOnly) return "said twice that another copy has the folder";
            readOnly = true;
        } else if (line.find("settings.") != std::string::npos ||
                   line.find("cannot be written") != std::string::npos) {
            return "said: " + line;
        }
    }
    return std::nullopt;
}

bool allBought(const Values& v) {
    for (int i = 0; i < 9; ++i) {
        if (!owned(v, "o" + std::to_string(i), false)) return false;
    }
    for (int i = 1; i < 9; ++i) {
        if (!owned(v, "Skin" + std::to_string(i), true)) return false;
    }
    return true;
}

int pairRounds(const Options& opt, std::mt19937_64& rng) {
    const auto began = std::chrono::steady_clock::now();
    fs::path data;
    int folders = 0;
    Seen seen;
    auto freshFolder = [&] {
        data = opt.work / ("pairs-" + std::to_string(++folders));
        fs::create_directories(data);
        const long long reads = seen.reads;
        seen = Seen{};
        seen.reads = reads;
    };
    freshFolder();
    // A trip lasts about as long as an unkilled one: the kills fall within it, some after it.
    std::uint64_t tripMicros = 0;
    {
        const fs::path scratch = opt.work / "pairs-timing";
        fs::create_directories(scratch);
        std::ofstream(opt.work / "trip.txt") << shoppingScript({}, rng);
        const auto t0 = std::chrono::steady_clock::now();
        const int status = harness::run(opt.program,
                                        {"--headless", "--dev", "--script", (opt.work / "trip.txt").string(),
                                         "--data-dir", scratch.string()},
                                        opt.work / "trip.log");
        if (status != 0)
            return fail("an unkilled shopping trip ended with status " + std::to_string(status) + ":\n" +
                        harness::lastLines(opt.work / "trip.log", 5));
        tripMicros = std::max<std::uint64_t>(
            1000, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
                      .count());
        fs::remove_all(scratch);
    }
    int bothKilled = 0, oneLived = 0, secondReadOnly = 0, firstReadOnly = 0;
    for (int round = 0; round < opt.pairs; ++round) {
        const std::string where =
            "two copies, round " + std::to_string(round + 1) + " (work folder " + opt.work.string() + ")";
        Values start;
        if (auto err = harness::readStore(data, start))
            return fail(where + ": the store does not read: " + *err);
        for (const auto& e : fs::directory_iterator(data)) {
            if (e.path().filename().string().find(".bad-") != std::string::npos)
                return fail(where + ": a copy moved or kept its store aside: " + e.path().string());
        }
        if (allBought(start)) {
            freshFolder();
            start.clear();
        }
        // Both shop (grant, then items the start does not own), or the second plays. Each item not owned
        // is left to one of them: the other sees it as owned, so neither's script asks for a button that the
        // other's purchase (read at its start) took away.
        const bool secondPlays = rng() % 3 == 0;
        Values view[2] = {start, start}; // what each copy shops from
        for (int i = 0; i < 17; ++i) {
            const std::string key = i < 9 ? "o" + std::to_string(i) : "Skin" + std::to_string(i - 8);
            if (!bought(start, key)) view[rng() % 2][key] = 1;
        }
        std::vector<std::vector<std::string>> args(2);
        std::vector<std::uint64_t> window(2, tripMicros * 3 / 2);
        for (int c = 0; c < 2; ++c) {
            const std::string seed = std::to_string(rng() % 1000000 + 1);
            const fs::path script = opt.work / ("copy" + std::to_string(c) + ".txt");
            if (c == 1 && secondPlays) {
                args[c] = {"--headless", "--seed", seed, "--autoplay", "--frames", "100000000"};
                window[c] = 1000ULL * static_cast<std::uint64_t>(opt.longestMs);
            } else {
                std::ofstream(script) << shoppingScript(view[c], rng);
                args[c] = {"--headless", "--seed", seed, "--dev", "--script", script.string()};
            }
            args[c].insert(args[c].end(), {"--data-dir", data.string()});
        }
        const auto logOf = [&](int c) { return opt.work / ("copy" + std::to_string(c) + ".log"); };
        // The second starts within the first half of the first one's trip; each is killed at its own moment.
        const auto t0 = std::chrono::steady_clock::now();
        const auto at = [&](std::uint64_t micros) { return t0 + std::chrono::microseconds(micros); };
        const std::uint64_t secondStart = rng() % (tripMicros / 2 + 1);
        const std::uint64_t kill0 = rng() % window[0];
        const std::uint64_t kill1 = secondStart + rng() % window[1];
        Onlooker onlooker(data, seen);
        pid_t pid[2] = {harness::start(opt.program, args[0], logOf(0)), -1};
        struct Step {
            std::uint64_t micros;
            int what; // 0, 1: kill that copy; 2: start the second
        };
        std::vector<Step> steps{{kill0, 0}, {kill1, 1}, {secondStart, 2}};
        std::stable_sort(steps.begin(), steps.end(),
                         [](const Step& a, const Step& b) { return a.micros < b.micros; });
        for (const Step& s : steps) {
            std::this_thread::sleep_until(at(s.micros));
            if (s.what == 2)
                pid[1] = harness::start(opt.program, args[1], logOf(1));
            else if (pid[s.what] > 0)
                ::kill(pid[s.what], SIGKILL);
        }
        int killed = 0;
        for (int c = 0; c < 2; ++c) {
            const int status = harness::wait(pid[c]);
            if (status == 128 + SIGKILL) {
                ++killed;
            } else if (status != 0) {
                onlooker.stop();
                return fail(where + ": copy " + std::to_string(c + 1) + " ended with status " +
                            std::to_string(status) + ":\n" + harness::lastLines(logOf(c), 5));
            }
        }
        if (auto fault = onlooker.stop()) return fail(where + ": " + *fault);
        if (auto fault = look(data, seen)) return fail(where + ", after both ended: " + *fault);
        bool readOnly[2];
        for (int c = 0; c < 2; ++c) {
            if (auto fault = storeLines(logOf(c), readOnly[c]))
                return fail(where + ": copy " + std::to_string(c + 1) + " " + *fault);
        }
        if (readOnly[0] && readOnly[1]) return fail(where + ": both copies found the folder taken");
        (killed == 2 ? bothKilled : oneLived)++;
        secondReadOnly += readOnly[1];
        firstReadOnly += readOnly[0];
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf(
        "crash test, two copies on one folder: %d rounds (%d with both killed, %d with one or both ending "
        "first; the second copy played without saving in %d, the first in %d); %lld reads while they ran "
        "found the store whole, and nothing bought or scored was lost (%d data folders, a fresh one whenever "
        "everything was bought); %.1f s\n",
        opt.pairs, bothKilled, oneLived, secondReadOnly, firstReadOnly, seen.reads, folders, seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options opt = parse(argc, argv);
    const bool ownWork = opt.work.empty();
    if (ownWork) opt.work = fs::temp_directory_path() / ("undertow-crash-" + std::to_string(::getpid()));
    const fs::path data = opt.work / "data";
    const fs::path refData = opt.work / "reference";
    fs::remove_all(opt.work);
    fs::create_directories(data);
    std::mt19937_64 rng(opt.seed);
    const auto began = std::chrono::steady_clock::now();

    Values last; // what the store held after the previous kill, checked then
    int killedInPlay = 0, killedShopping = 0, finished = 0, changedByKill = 0;
    long long latestFrame = 0;
    std::uint64_t shopMicros = 300000; // until a trip has been timed
    for (int round = 0; round < opt.kills; ++round) {
        const std::string where =
            "round " + std::to_string(round + 1) + " (work folder " + opt.work.string() + ")";
        // The next start reads what the last kill left.
        Values start;
        if (auto err = harness::readStore(data, start))
            return fail(where + ": the store does not read: " + *err);
        for (const auto& e : fs::directory_iterator(data)) {
            if (e.path().filename().string().find(".bad-") != std::string::npos)
                return fail(where + ": the game moved its store aside as unreadable: " + e.path().string());
        }
        if (start != last) return fail(where + ": the store changed between kills");

        const bool shopping = round % 3 == 2;
        const std::string seed = std::to_string(rng() % 1000000 + 1);
        std::vector<std::string> args{"--headless", "--seed", seed};
        if (shopping) {
            std::ofstream(opt.work / "shop.txt") << shoppingScript(start, rng);
            args.insert(args.end(), {"--dev", "--script", (opt.work / "shop.txt").string()});
        } else {
            args.insert(args.end(), {"--autoplay", "--frames", "100000000"});
        }

        // The killed run. The last round's stats go first: a kill before the game opens its stats file
        // must read as "no frame ended", not as the last round's frames.
        fs::remove(opt.work / "killed.stats");
        std::vector<std::string> killedArgs = args;
        killedArgs.insert(killedArgs.end(), {"--data-dir", data.string(), "--stats",
                                             (opt.work / "killed.stats").string(), "--stats-every", "1"});
        const pid_t pid = harness::start(opt.program, killedArgs, opt.work / "killed.log");
        // A shopping trip lasts about as long as the last one took unkilled: the kill falls within it.
        const std::uint64_t window =
            shopping ? shopMicros : 1000ULL * static_cast<std::uint64_t>(opt.longestMs);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % window));
        ::kill(pid, SIGKILL);
        const int status = harness::wait(pid);
        const bool killed = status == 128 + SIGKILL;
        if (!killed && status != 0)
            return fail(where + ": the run ended with status " + std::to_string(status) + ":\n" +
                        harness::lastLines(opt.work / "killed.log", 5));
        // Frames from 0: the kill came in the frame after the last that ended.
        const long long killFrame = framesEnded(opt.work / "killed.stats");

        // The same session unkilled, from the same store, as far as the kill came.
        fs::remove_all(refData);
        fs::create_directories(refData);
        if (fs::exists(data / "settings.json") || !start.empty()) {
            std::ofstream out(refData / "settings.json");
            out << "{";
            bool first = true;
            for (const auto& [k, v] : start) {
                out << (first ? "" : ",") << "\"" << k << "\":" << v;
                first = false;
            }
            out << "}";
        }
        std::vector<std::string> refArgs = args;
        if (!shopping) refArgs.back() = std::to_string(killFrame + 1);
        refArgs.insert(refArgs.end(),
                       {"--data-dir", refData.string(), "--trace", (opt.work / "reference.trace").string()});
        const auto refBegan = std::chrono::steady_clock::now();
        const int refStatus = harness::run(opt.program, refArgs, opt.work / "reference.log");
        if (shopping) {
            shopMicros = std::max<std::uint64_t>(1000, std::chrono::duration_cast<std::chrono::microseconds>(
                                                           std::chrono::steady_clock::now() - refBegan)
                                                           .count());
        }
        if (const int s = refStatus; s != 0)
            return fail(where + ": the reference run ended with status " + std::to_string(s) + ":\n" +
                        harness::lastLines(opt.work / "reference.log", 5));
        std::vector<harness::StoreEvent> events;
        if (auto err = harness::readStoreEvents(opt.work / "reference.trace", events))
            return fail(where + ": " + *err);

        Values now;
        if (auto err = harness::readStore(data, now))
            return fail(where + ": after a kill in frame " + std::to_string(killFrame) +
                        " the store is torn: " + *err);
        const std::vector<Values> may = killed ? allowed(start, events, killFrame)
                                               : std::vector<Values>{replay(start, events, events.size())};
        if (std::find(may.begin(), may.end(), now) == may.end()) {
            std::string msg = where + ": after a kill in frame " + std::to_string(killFrame) +
                              " the store holds " + harness::describe(now) + "; it may hold:";
            for (const Values& v : may)
                msg += "\n    " + harness::describe(v);
            return fail(msg);
        }
        // Scores and purchases only move forward; coins only grow while the autopilot plays.
        for (const auto& [key, value] : start) {
            const bool forward = key == "HighScore" || key.rfind("Skin", 0) == 0 ||
                                 (key.size() == 2 && key[0] == 'o') || (key == "CoinsTotal" && !shopping);
            const auto it = now.find(key);
            if (forward && key != "SkinSelected" && (it == now.end() || it->second < value))
                return fail(where + ": " + key + " went back from " + std::to_string(value) + " to " +
                            (it == now.end() ? std::string("nothing") : std::to_string(it->second)));
        }
        if (killed)
            (shopping ? killedShopping : killedInPlay)++;
        else
            ++finished;
        if (now != start) ++changedByKill;
        latestFrame = std::max(latestFrame, killFrame);
        last = now;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (opt.kills > 0) {
        std::printf(
            "crash test: %d kills in play, %d while shopping, %d sessions ended before the kill; the store "
            "changed in %d of %d rounds and always read whole and current (kills up to frame %lld); %.1f s\n",
            killedInPlay, killedShopping, finished, changedByKill, opt.kills, latestFrame, seconds);
        std::printf("crash test: final store %s\n", harness::describe(last).c_str());
    }
    if (const int status = pairRounds(opt, rng); status != 0) return status;
    if (ownWork) fs::remove_all(opt.work);
    return 0;
}
