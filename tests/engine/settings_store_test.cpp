// The settings store keeps progress through restarts, bad files, failed writes, hostile files in its folder
// and a second copy of the game on the same folder.
#include "engine/log.h"
#include "engine/settings_store.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using engine::SettingsStore;

namespace {

// Gives each test a fresh folder and collects what the engine logs. The process id and the test
// name are both part of the folder's name, so test processes running side by side do not share
// one.
class SettingsStoreTest : public ::testing::Test {
protected:
    SettingsStoreTest() {
        dir = fs::temp_directory_path() / ("undertow-store-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed may have left a folder of the same name, and its files would
        // change what a test finds.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The sink holds this fixture's address, so the destructor has to unset it before the
        // members go.
        engine::setLogSink([this](std::string_view line) { logged.emplace_back(line); });
    }
    ~SettingsStoreTest() override {
        engine::setLogSink(nullptr);
        fs::remove_all(dir);
    }
    fs::path file() const { return dir / SettingsStore::kFileName; }
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a store loads it. Binary mode keeps them exactly as given.
    void write(const std::string& text) { std::ofstream(file(), std::ios::binary) << text; }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The names in the folder, sorted; a copy moved or kept aside shows as "settings.json.bad-".
    std::vector<std::string> names() const {
        // Duplicates are kept, so two files set aside give two equal entries and a test can count
        // them.
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string n = e.path().filename().string();
            out.push_back(n.starts_with("settings.json.bad-") ? "settings.json.bad-" : n);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir;
    std::vector<std::string> logged;
};

} // namespace

TEST_F(SettingsStoreTest, ChangesReachTheDiskAtTheEndOfTheFrameAndSurviveARestart) {
    {
        // The inner scope ends this store before the next one loads. While it lived it would hold
        // the folder's lock, and the second store would come up read-only and log a line.
        SettingsStore store(dir);
        EXPECT_FALSE(store.load()); // no file yet: defaults, no complaint
        EXPECT_EQ(store.getInt("CoinsTotal", 7), 7);
        store.setInt("CoinsTotal", 42);
        // A set changes memory only; the file appears with the flush.
        EXPECT_FALSE(fs::exists(file()));
        store.flush();
        EXPECT_TRUE(fs::exists(file()));
        EXPECT_FALSE(store.dirty());
    }
    SettingsStore again(dir);
    EXPECT_FALSE(again.load());
    EXPECT_EQ(again.getInt("CoinsTotal"), 42);
    EXPECT_TRUE(logged.empty());
    // No temporary file is left behind; the lock file stays (removing it would race a starting copy).
    EXPECT_EQ(names(), (std::vector<std::string>{"settings.json", "settings.lock"}));
}

TEST_F(SettingsStoreTest, AnythingButAStoreInAFileIsMovedAsideAndPlayGoesOnFromDefaults) {
    // The reason is the part of the report between the first ": " after the file and "; moved
    // aside", so it is matched from both sides.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* reason;
    };
    // Each maker puts one bad thing at the store's path. The "bytes" entry passes its length, 10,
    // because the text starts with a zero byte and would otherwise end there: two raw bytes, a
    // space and seven letters.
    const Case cases[] = {
        {"cut short", [this](const fs::path&) { write("{\"CoinsTotal\": 5"); }, "not valid JSON (line 1)"},
        {"empty", [this](const fs::path&) { write(""); }, "not valid JSON (line 1)"},
        {"a list", [this](const fs::path&) { write("[1, 2]"); }, "the top level is not an object"},
        {"bytes", [this](const fs::path&) { write(std::string("\x00\xff garbage", 10)); },
         "not valid JSON (line 1)"},
        {"a trailing comma on line 3", [this](const fs::path&) { write("{\n\"a\": 1,\n}"); },
         "not valid JSON (line 3)"},
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }, "a folder, not a file"},
        // A pipe would block a reader until a writer comes: never, before the first frame.
        {"a named pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
         "a named pipe, not a file"},
        // Read to its end, /dev/zero has none.
        {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
         "a device or socket, not a file"},
        {"a link to itself", [](const fs::path& f) { fs::create_symlink(f.filename(), f); },
         "cannot be opened (Too many levels of symbolic links)"},
        {"17 MB",
         [](const fs::path& f) {
             // The file starts as a valid empty object and is then stretched to 17 * 2^20 =
             // 17825792 bytes, above the limit of 16777216, so its size alone is enough to refuse
             // it.
             std::ofstream(f) << "{}";
             fs::resize_file(f, 17u << 20);
         },
         "larger than 16 MB, so not a store"},
    };
    // Counts over the whole loop. The folder is not emptied between cases, so the files set aside
    // pile up, and none may replace an earlier one.
    int moved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logged.clear();
        c.make(file());
        // Ends with the pass, which frees the lock for the next case's store.
        SettingsStore store(dir);
        const auto report = store.load();
        ASSERT_TRUE(report);
        EXPECT_NE(report->find(std::string(": ") + c.reason + "; moved aside to settings.json.bad-"),
                  std::string::npos)
            << *report;
        // The report that load() returns is also the one line that goes to the log.
        EXPECT_EQ(logged, std::vector<std::string>{*report}) << "one line";
        EXPECT_EQ(store.getInt("CoinsTotal", 0), 0);
        store.setInt("CoinsTotal", 1);
        store.flush();
        ++moved;
        // Every bad file is still there, under its own name, and the store is a file again.
        const std::vector<std::string> now = names();
        EXPECT_EQ(std::count(now.begin(), now.end(), "settings.json.bad-"), moved);
        // symlink_status looks at the entry itself. A plain status would follow a link and could
        // take its target for the store.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file())));
        // Clears the path for the next maker, since mkfifo and create_symlink fail on a name that
        // exists.
        fs::remove(file());
    }
    // A link to a store file is a store file.
    write("{\"CoinsTotal\": 9}");
    fs::rename(file(), dir / "elsewhere.json");
    // The target is relative, so it is looked up in the link's own folder.
    fs::create_symlink("elsewhere.json", file());
    SettingsStore linked(dir);
    EXPECT_FALSE(linked.load());
    EXPECT_EQ(linked.getInt("CoinsTotal"), 9);
}

TEST_F(SettingsStoreTest, ValuesTheGameDoesNotSetAreWrittenBackAsTheTextTheyWereFoundAs) {
    // Another version (or a hand edit) wrote these; the store has no business respelling them.
    const std::vector<std::pair<std::string, std::string>> kept = {
        {"\"big\"", "123456789012345678901234567890"},
        {"\"e\"", "1E5"},
        {"\"minusZero\"", "-0.0"},
        {"\"beyond\"", "1e400"},
        {"\"max64\"", "18446744073709551615"},
        {"\"note\"", "\"from a newer version \\u00e9\""},
        {"\"list\"", "[1, 2.50, {\"a\" : null}]"},
        {"\"t\\u0041b\"", "true"},
        {"\"HighScore\"", "9"},
    };
    std::string text = "{";
    // The odd spaces around the colon are deliberate. The check after saving looks for one space
    // before the key and one after the colon, so the layout between entries may change while the
    // text of key and value may not.
    for (const auto& [key, value] : kept)
        text += "\n  " + key + " :  " + value + ",";
    text += "\n\"CoinsTotal\": 3}";
    write(text);
    {
        SettingsStore store(dir);
        EXPECT_EQ(store.load(), std::nullopt);
        EXPECT_EQ(store.getInt("e"), 100000); // a whole number however it is spelt
        EXPECT_EQ(store.getInt("minusZero"), 0);
        store.setInt("CoinsTotal", 4);
        store.save();
    }
    const std::string saved = read(file());
    for (const auto& [key, value] : kept)
        EXPECT_NE(saved.find(" " + key + ": " + value + ""), std::string::npos) << key;
    EXPECT_NE(saved.find("\"CoinsTotal\": 4"), std::string::npos) << saved;
    SettingsStore again(dir);
    EXPECT_FALSE(again.load());
    EXPECT_EQ(again.getInt("CoinsTotal"), 4);
    EXPECT_EQ(again.getInt("HighScore"), 9);
    // What was written must load to a state that writes the same again, or each start of the game
    // could alter the file a little.
    EXPECT_EQ(again.serialize(), saved) << "a second save writes the same bytes";
    EXPECT_TRUE(logged.empty());
}

// Run in a child process: the limit and the ignored signal are the process's.
TEST_F(SettingsStoreTest, AWriteCutShortByAFileSizeLimitIsAFailedSaveThatLeavesTheOldFileWhole) {
    {
        // This store ends before the fork, so the lock is free for the one the child makes.
        SettingsStore store(dir);
        store.load();
        store.setInt("CoinsTotal", 10);
        store.flush();
    }
    const std::string before = read(file());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // A failed EXPECT in the child would not reach the parent's results, so the child reports
    // through its exit code and leaves with _exit, which skips the fixture's destructor and with
    // it the removal of the folder the parent still needs.
    if (child == 0) {
        int lines = 0;
        engine::setLogSink([&](std::string_view line) {
            // The expected line adds 1 and any other adds 100, so the sum is 1 only if the
            // expected line came once and nothing else did.
            lines += line.find("cannot be written (File too large)") != std::string_view::npos ? 1 : 100;
        });
        SettingsStore store(dir);
        store.load();
        // Set after load(), so that the store starts normally and only the writes that follow meet
        // the limit.
        const rlimit limit{8, 8}; // bytes: the old file is longer, a new one cannot be written
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Three failed flushes must give one line, not three. After them the store must still hold
        // 13 and still be dirty, so that a later flush can try again.
        for (int coins = 11; coins <= 13; ++coins) {
            store.setInt("CoinsTotal", coins);
            store.flush();
        }
        // 3: a line other than the one expected, or more than one; 4: the change is lost in memory too.
        ::_exit(lines != 1 ? 3 : store.getInt("CoinsTotal") != 13 || !store.dirty() ? 4 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Going over the limit raises SIGXFSZ, which ends a process that neither ignores nor handles
    // it. Reaching a normal exit shows that the write came back as an error instead.
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "3: not one line saying the file is too large; 4: the change was lost";
    EXPECT_EQ(read(file()), before);
    EXPECT_EQ(names(), (std::vector<std::string>{"settings.json", "settings.lock"}))
        << "no temporary file left";
}

TEST_F(SettingsStoreTest, TemporaryFilesAreTheStoresOwnAndALinkAmongThemIsNeverFollowed) {
    const fs::path victim = dir / "victim.txt";
    std::ofstream(victim) << "not the game's";
    // What an older copy, a killed one or a hostile user may have left where temporary files go.
    fs::create_symlink(victim, dir / "settings.json.tmp");
    // Both links lead to the victim, so a store that opened one for writing would overwrite it.
    // The next entry is a half-written store, as a killed save could leave.
    fs::create_symlink(victim, dir / "settings.json.tmp-AAAAAA");
    std::ofstream(dir / "settings.json.tmp-BBBBBB") << "{\"CoinsTotal\": ";
    SettingsStore store(dir);
    EXPECT_FALSE(store.load());
    for (int coins = 1; coins <= 3; ++coins) {
        store.setInt("CoinsTotal", coins);
        store.flush();
    }
    // Removing a link leaves its target alone, so the victim must be whole even though the list
    // below shows both links and the half-written file gone.
    EXPECT_EQ(read(victim), "not the game's");
    EXPECT_EQ(names(), (std::vector<std::string>{"settings.json", "settings.lock", "victim.txt"}));
    EXPECT_TRUE(logged.empty());
}

TEST_F(SettingsStoreTest, ASecondCopyOnTheFolderReadsTheFileAndNeverWritesIt) {
    write("{\"CoinsTotal\": 5, \"o1\": \"x\"}");
    // Loaded first, so this one gets the lock; whichever store loads second has to play without
    // saving.
    SettingsStore first(dir);
    EXPECT_FALSE(first.load());
    EXPECT_FALSE(first.readOnly());
    const std::string before = read(file());

    SettingsStore second(dir);
    // Being second is no fault of the settings file, so load() has nothing to report. It shows in
    // readOnly() and in the one logged line.
    EXPECT_FALSE(second.load());
    EXPECT_TRUE(second.readOnly());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0],
              dir.string() +
                  ": another copy of the game is using this data folder; this one plays on without saving");
    EXPECT_EQ(second.getInt("CoinsTotal"), 5);
    second.setInt("CoinsTotal", 6);
    second.setInt("o1", 1); // would keep a copy of the file first, were the file replaced
    // Both ways of writing are tried, since either one alone could miss the read-only state.
    second.flush();
    second.save();
    EXPECT_EQ(second.getInt("CoinsTotal"), 6) << "plays on in memory";
    EXPECT_EQ(read(file()), before);
    EXPECT_EQ(names(), (std::vector<std::string>{"settings.json", "settings.lock"}));
    EXPECT_EQ(logged.size(), 1u) << "nothing more: the file is not replaced, so no copy of it is kept";

    // The first copy still saves, and once it is gone the folder is free again.
    first.setInt("CoinsTotal", 7);
    first.flush();
    EXPECT_NE(read(file()).find("\"CoinsTotal\": 7"), std::string::npos);
}

TEST_F(SettingsStoreTest, AHolderWhoseLockFileIsRemovedOrReplacedStopsSavingAndTheNewHolderAloneSaves) {
    const fs::path lock = dir / SettingsStore::kLockName;
    // Both kinds of damage leave the first store with a lock on a file that the name no longer
    // leads to. A newcomer locks whatever the name leads to now, so both would believe they own
    // the folder.
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"removed", [&] { fs::remove(lock); }},
        {"replaced",
         [&] {
             std::ofstream(dir / "other.lock") << "";
             fs::rename(dir / "other.lock", lock);
         }},
    };
    for (const auto& [what, damage] : cases) {
        SCOPED_TRACE(what);
        // Starts each case without the lock and store files of the one before. The stores made
        // below end with each pass.
        fs::remove_all(dir);
        fs::create_directories(dir);
        logged.clear();
        SettingsStore first(dir);
        EXPECT_FALSE(first.load());
        first.setInt("CoinsTotal", 100);
        first.flush();
        damage();
        // A copy started now finds the folder free, as it would after a crash.
        SettingsStore second(dir);
        EXPECT_FALSE(second.load());
        EXPECT_FALSE(second.readOnly());
        second.setInt("CoinsTotal", 1100); // a grant the first copy must not overwrite
        second.flush();
        first.setInt("CoinsTotal", 150);
        // The first store learns here that its lock file is not the one in the folder. The check
        // has to come before the write, or 150 would replace the 1100 just saved.
        first.flush();
        EXPECT_TRUE(first.readOnly());
        EXPECT_EQ(first.getInt("CoinsTotal"), 150) << "plays on in memory";
        // A later save must neither write nor log again: the file keeps 1100, and the log keeps
        // its single line.
        first.setInt("CoinsTotal", 160);
        first.save();
        EXPECT_NE(read(file()).find("\"CoinsTotal\": 1100"), std::string::npos) << read(file());
        ASSERT_EQ(logged.size(), 1u) << "said once";
        EXPECT_EQ(logged[0],
                  lock.string() +
                      ": removed or replaced while this copy of the game ran, so another copy may be "
                      "saving here now; so that it cannot overwrite that copy's progress, this one "
                      "saves no more");
        second.setInt("CoinsTotal", 1200);
        second.flush();
        EXPECT_NE(read(file()).find("\"CoinsTotal\": 1200"), std::string::npos)
            << "the new holder still saves";
    }
}

TEST_F(SettingsStoreTest, AReadOnlyCopyLeavesABadFileWhereItIsAndTheFolderIsFreeAfterTheOwnerEnds) {
    write("not json");
    {
        // Constructing a store does not take the lock; load() does. That is why the folder can
        // still be shown without a lock file after the read-only store has loaded.
        SettingsStore owner(dir);
        SettingsStore asked(dir);
        // Comes before load(), which would otherwise take the lock and move the bad file aside.
        asked.setReadOnly(); // as --store-read-only asks
        const auto report = asked.load();
        ASSERT_TRUE(report);
        EXPECT_NE(
            report->find("not valid JSON (line 1); left as it is, since this copy of the game does not save"),
            std::string::npos)
            << *report;
        EXPECT_EQ(read(file()), "not json");
        EXPECT_EQ(names(), (std::vector<std::string>{"settings.json"})) << "not even a lock file";
        // The same bytes that the read-only store left alone are now moved, since this store may
        // write.
        EXPECT_TRUE(owner.load()); // the owner moves it aside
        EXPECT_FALSE(owner.readOnly());
        SettingsStore third(dir);
        third.load();
        EXPECT_TRUE(third.readOnly()) << "while the owner lives";
    }
    // All three stores of the block are gone, so the lock is free. The bad file was moved aside
    // earlier, so there is nothing to report either.
    SettingsStore next(dir);
    EXPECT_FALSE(next.load());
    EXPECT_FALSE(next.readOnly()) << "the lock went with its holder";
}

TEST_F(SettingsStoreTest, ALinkInPlaceOfTheLockFileIsNeverFollowedAndTheCopyDoesNotSave) {
    const fs::path victim = dir / "victim.txt";
    std::ofstream(victim) << "not the game's";
    fs::create_symlink(victim, dir / SettingsStore::kLockName);
    SettingsStore store(dir);
    // The fault lies with the lock and not with the settings, so it is logged and makes the store
    // read-only while load() returns nothing.
    EXPECT_FALSE(store.load());
    EXPECT_TRUE(store.readOnly());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(
        logged[0].find("settings.lock: cannot be opened (Too many levels of symbolic links); so that it "
                       "cannot overwrite another copy's progress, this copy of the game plays on without "
                       "saving"),
        std::string::npos)
        << logged[0];
    store.setInt("CoinsTotal", 1);
    store.flush();
    EXPECT_EQ(read(victim), "not the game's");
    // With no certain lock nothing is written, not even a first store file in a folder that has
    // none.
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(SettingsStoreTest, TheListenerHearsOfEachFileTheStoreChangedAndOfNoOtherAndOfWhatItSaid) {
    // A bad file moved aside at load is told when the hook is set, as two changes.
    write("hello, not json");
    std::ofstream(dir / "other.txt") << "not the store's";
    SettingsStore store(dir);
    ASSERT_TRUE(store.load());
    std::vector<std::pair<std::string, bool>> told;
    std::string seen;
    std::vector<std::string> said;
    // Setting the hook at once delivers what happened during load(), before anyone could listen. A
    // Said event carries a line of text; the others carry a file, and the flag noted with its name
    // is true for written and false for gone.
    store.setListener([&](const SettingsStore::Event& e) {
        if (e.kind == SettingsStore::Event::Kind::Said) {
            said.push_back(e.line);
            return;
        }
        const std::string name = e.file.filename().string();
        told.emplace_back(name.starts_with("settings.json.bad-") ? "settings.json.bad-" : name,
                          e.kind == SettingsStore::Event::Kind::Written);
        if (e.file == file()) seen = read(file()); // the file is in place when the listener hears of it
    });
    using Told = std::vector<std::pair<std::string, bool>>;
    // A move is told as its two halves: the old name is gone, the new one written.
    EXPECT_EQ(told, (Told{{"settings.json", false}, {"settings.json.bad-", true}}));
    EXPECT_EQ(said, logged) << "what it logged about the file, it also tells";
    told.clear();
    store.setInt("CoinsTotal", 1);
    store.flush();
    EXPECT_EQ(told, (Told{{"settings.json", true}}));
    EXPECT_NE(seen.find("\"CoinsTotal\": 1"), std::string::npos);
    store.flush(); // nothing changed: no write, no call
    store.save();
    EXPECT_EQ(told.size(), 1u);
    // A write that fails (a folder in the file's place) tells nothing.
    fs::remove(file());
    // A folder with something in it stands at the store's path, and a file cannot be renamed over
    // that, so the save fails at its last step or earlier.
    fs::create_directories(file() / "x");
    store.setInt("CoinsTotal", 2);
    store.flush();
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(logged.size(), 2u); // the bad file at load, the failed write
    EXPECT_EQ(said, logged);
}

namespace {

// The table of bad store files that the browser tests run too.
struct BadStore {
    // The bytes are the file's whole content. The reason is empty when the table gives none, and
    // "then" names the outcome: the test treats "moved" and "kept" specially and expects a copy
    // beside the store for anything else.
    std::string what, bytes, reason, then;
    // What getInt must give for these keys right after loading, before the test sets anything.
    std::map<std::string, int> reads;
};

std::vector<BadStore> badStores() {
    std::ifstream in(std::string(UNDERTOW_TEST_FIXTURES) + "/store/bad-stores.json");
    // A table that is absent or broken makes the parse throw, which fails the test.
    const nlohmann::json doc = nlohmann::json::parse(in);
    std::vector<BadStore> out;
    for (const auto& c : doc.at("cases")) {
        BadStore b{c.at("what"), {}, c.value("reason", ""), c.at("then"), {}};
        // The content is joined from parts in order. Hex pairs can give bytes that JSON text
        // cannot hold, so "ff0a" becomes the two bytes 0xff and 0x0a; a text part is repeated, so
        // "ab" with times 3 becomes "ababab".
        for (const auto& part : c.at("parts")) {
            if (part.contains("hex")) {
                const std::string hex = part.at("hex");
                for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
                    b.bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
            } else {
                for (int n = part.value("times", 1); n > 0; --n)
                    b.bytes += part.at("text").get<std::string>();
            }
        }
        if (c.contains("reads")) b.reads = c.at("reads").get<std::map<std::string, int>>();
        out.push_back(std::move(b));
    }
    return out;
}

} // namespace

TEST_F(SettingsStoreTest, EachBadStoreOfTheSharedTableIsMovedCopiedOrKeptAsItSays) {
    const std::vector<BadStore> cases = badStores();
    // A table cut down by mistake would otherwise let the loop pass with little or nothing tested.
    ASSERT_GE(cases.size(), 10u);
    for (const BadStore& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        logged.clear();
        write(c.bytes);
        SettingsStore store(dir);
        const auto report = store.load();
        for (const auto& [key, value] : c.reads)
            EXPECT_EQ(store.getInt(key, 0), value) << key;
        // Only a file that is moved gives a report. In the other outcomes load() succeeds, and a
        // reason, if the table has one, is looked for in the first logged line instead.
        if (c.then == "moved") {
            ASSERT_TRUE(report);
            EXPECT_NE(report->find(c.reason), std::string::npos) << *report;
            EXPECT_NE(report->find("moved aside to settings.json.bad-"), std::string::npos) << *report;
            EXPECT_EQ(names(), (std::vector<std::string>{"settings.json.bad-", "settings.lock"}));
        } else {
            EXPECT_FALSE(report);
        }
        if (!c.reason.empty() && c.then != "moved") {
            ASSERT_FALSE(logged.empty());
            EXPECT_NE(logged.front().find(c.reason), std::string::npos) << logged.front();
        }
        // Forces a write. A file that is to be copied has its copy by the time the write has
        // replaced it, so the search for one comes after the flush.
        store.setInt("CoinsTotal", 1);
        store.flush();
        // The bad file, whole as it was, beside the store, or its unusable bytes written back as found.
        fs::path aside;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with("settings.json.bad-")) aside = e.path();
        if (c.then == "kept") {
            EXPECT_TRUE(aside.empty());
            const std::string now = read(file());
            for (std::size_t i = 0; i < c.bytes.size(); ++i) {
                // The cast matters where char is signed: 0xff would be -1, count as below 0x80 and
                // be skipped. For a byte at 10, the five bytes from 8 to 12 are looked for in the
                // new file; near the start the piece begins at 0, and near the end it is shorter.
                if (static_cast<unsigned char>(c.bytes[i]) < 0x80) continue;
                // Every byte that is not ASCII is there still, with its neighbours.
                const std::string around = c.bytes.substr(i > 2 ? i - 2 : 0, 5);
                EXPECT_NE(now.find(around), std::string::npos) << "byte " << i;
            }
        } else {
            ASSERT_FALSE(aside.empty());
            EXPECT_EQ(read(aside), c.bytes);
        }
        SettingsStore again(dir);
        // The first store still lives and holds the lock, so this one reads the result without
        // asking for it.
        again.setReadOnly();
        EXPECT_FALSE(again.load());
        EXPECT_EQ(again.getInt("CoinsTotal"), 1);
    }
}
