// The undertow program as scripts and bug reports use it: exit status, fault lines, determinism.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string err;
};

// Gives each test a scratch folder named by process and test, so parallel runs do not meet. The
// program's store lies in its data subfolder and outlives a single run(), which lets a test check
// what the next start finds.
class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() {
        dir = fs::temp_directory_path() / ("undertow-program-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~ProgramTest() override { fs::remove_all(dir); }

    // The command goes through the shell and args is not quoted for it, so a test can pass '' or
    // $(...) on purpose. Both output files are overwritten by the next call.
    Outcome run(const std::string& args) {
        const fs::path errFile = dir / "stderr.txt";
        const std::string cmd = std::string(UNDERTOW_PROGRAM) + " --headless --data-dir " +
                                (dir / "data").string() + " " + args + " > " + (dir / "stdout.txt").string() +
                                " 2> " + errFile.string();
        const int raw = std::system(cmd.c_str());
        Outcome r;
        // std::system returns a wait status, not the exit code. An end that was no normal exit
        // becomes -1, which none of the tests expects.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.err = read(errFile);
        return r;
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path write(const std::string& name, const std::string& text) {
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the path is handed to the program.
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    fs::path dir;
};

} // namespace

TEST_F(ProgramTest, FaultsEndWithStatusTwoAndOneLineNamingFileAndLine) {
    const fs::path script = write("bad.txt", "frames 2\nfly away\n");
    Outcome r = run("--script " + script.string());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "undertow: " + script.string() + ":2: unknown command \"fly\"\n");

    r = run("--frames lots");
    EXPECT_EQ(r.status, 2);
    // rfind with position 0 looks only at the start of the text: 0 means that it begins with this
    // prefix.
    EXPECT_EQ(r.err.rfind("undertow: --frames", 0), 0u);
    // An argument's terminal escape is shown, not sent.
    r = run("--frames \"$(printf '1\\033[31m')\"");
    // The shell's printf has made a real escape byte of \033. The message must hold the four
    // characters \x1b in its place, and the byte itself must not occur.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("\"1\\x1b[31m\""), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;

    // The JSON is well formed but the name is a number, so the fault is located by its path in the
    // document instead of by a line.
    const fs::path scene = write("scene.json", "{\"scene\": \"X\", \"objects\": [{\"name\": 1}]}");
    r = run("--scene " + scene.string() + " --frames 1");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("undertow: " + scene.string() + ": /objects/0/name: ", 0), 0u) << r.err;

    // The wait is bounded: when five frames bring no such event, the script fails at the line of
    // its until.
    const fs::path waits = write("wait.txt", "until event GameManager.OnGameStop max 5\n");
    r = run("--script " + waits.string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(
        r.err.find(waits.string() + ":1: no \"event\" record named \"GameManager.OnGameStop\" in 5 frames"),
        std::string::npos)
        << r.err;
}

// Three runs are compared: the script while recording, the script alone, and the recording alone.
// a against b shows that the script repeats and that recording does not disturb play; a against c
// shows that the recording holds all the input the session needs.
TEST_F(ProgramTest, ARecordedSessionReplaysToTheSameTrace) {
    const fs::path script = write("s.txt", "frames 30\ntouch 1\nframes 40\ntouch 0\nframes 30\n");
    ASSERT_EQ(run("--script " + script.string() + " --trace " + (dir / "a.jsonl").string() + " --record " +
                  (dir / "rec.jsonl").string())
                  .status,
              0);
    ASSERT_EQ(run("--script " + script.string() + " --trace " + (dir / "b.jsonl").string()).status, 0);
    ASSERT_EQ(
        run("--replay " + (dir / "rec.jsonl").string() + " --trace " + (dir / "c.jsonl").string()).status, 0);
    const std::string a = read(dir / "a.jsonl");
    // The run reaches the main scene's start screen and its first events.
    EXPECT_NE(a.find("\"name\":\"MenuManager.OnStartMenu\""), std::string::npos);
    EXPECT_EQ(a, read(dir / "b.jsonl"));
    EXPECT_EQ(a, read(dir / "c.jsonl"));
}

// The order of the steps matters: a tour in an empty data folder, the folder moved aside, a second
// tour from the same empty start, then the first folder put back for the reset.
TEST_F(ProgramTest, AScriptedTourPlaysShopsAndResetsWithProgressKeptBetweenStarts) {
    const std::string fixtures = UNDERTOW_TEST_FIXTURES;
    const std::string tour = "--dev --script " + fixtures + "/app/tour.txt --trace ";
    ASSERT_EQ(run(tour + (dir / "tour1.jsonl").string()).status, 0);
    const std::string trace = read(dir / "tour1.jsonl");
    for (const char* expected : {
             "\"name\":\"MenuManager.OnResume\"",      // paused and resumed
             "\"name\":\"BubbleControl.OnSuffocate\"", // sank and ran out of air
             "\"t\":\"panel\",\"name\":\"HighScoreMenu\",\"active\":true",
             "\"t\":\"store\",\"key\":\"o2\",\"value\":1",          // a leaf item bought
             "\"t\":\"store\",\"key\":\"Skin4\",\"value\":1",       // a skin bought
             "\"name\":\"SkinManager.OnSkinChanged\",\"args\":[0]", // and skin 0 chosen again
         }) {
        EXPECT_NE(trace.find(expected), std::string::npos) << expected;
    }
    // The store is written with a space after the colon and the trace without one, so the strings
    // searched for differ in the two.
    const std::string stored = read(dir / "data" / "settings.json");
    EXPECT_NE(stored.find("\"Skin4\": 1"), std::string::npos) << stored;

    // The same tour again writes the same trace (a fresh data folder: the same start).
    fs::rename(dir / "data", dir / "data-first");
    ASSERT_EQ(run(tour + (dir / "tour2.jsonl").string()).status, 0);
    EXPECT_EQ(trace, read(dir / "tour2.jsonl"));

    // The next start finds the purchases, and a reset clears them.
    fs::remove_all(dir / "data");
    // Renaming onto a folder that has files in it fails, so the second tour's folder has to be
    // removed first.
    fs::rename(dir / "data-first", dir / "data");
    ASSERT_EQ(run("--script " + fixtures + "/app/reset.txt --trace " + (dir / "reset.jsonl").string()).status,
              0);
    const std::string reset = read(dir / "reset.jsonl");
    EXPECT_NE(reset.find("\"t\":\"store\",\"key\":\"Skin4\",\"value\":0"), std::string::npos);
    EXPECT_NE(reset.find("\"t\":\"store\",\"key\":\"CoinsTotal\",\"value\":0"), std::string::npos);
    // Checked in the file as well as in the trace, so the reset is known to have reached the disk.
    EXPECT_NE(read(dir / "data" / "settings.json").find("\"o2\": 0"), std::string::npos);
}

// What is asked to be written must neither wipe the store nor vanish without a word.
TEST_F(ProgramTest, OutputsOnTheStoreOrInNoFolderAreRefusedAndOutputsLostEndTheRunWithStatusOne) {
    // The store must exist with known content before the first case, since each case compares it
    // with progress afterwards.
    const fs::path data = dir / "data";
    fs::create_directories(data);
    const std::string progress = "{\"CoinsTotal\": 1234}";
    std::ofstream(data / "settings.json") << progress;
    // A link and, in the cases below, a path through \"..\" both lead to settings.json, so
    // comparing the given text with the store's path would miss them.
    fs::create_symlink(data / "settings.json", dir / "link.jsonl");
    struct Case {
        std::string args;
        int status;
        std::string said;
    };
    // The temporary file and the lock are refused though the test has created neither, so the name
    // decides there. /dev/full can be opened but fails each write for lack of space, so those rows
    // fail while writing and end with 1, not 2.
    const Case cases[] = {
        {"--trace " + (data / "settings.json").string(), 2, "that is one of the game's store files"},
        {"--stats " + (dir / "data" / ".." / "data" / "settings.json").string(), 2, "that is one of"},
        {"--record " + (dir / "link.jsonl").string(), 2, "that is one of"},
        {"--trace " + (data / "settings.json.tmp-Ab12Cd").string(), 2, "that is one of"},
        {"--stats " + (data / "settings.lock").string(), 2, "that is one of"},
        {"--trace " + (dir / "nowhere" / "t.jsonl").string(), 2,
         "t.jsonl: the folder " + (dir / "nowhere").string() + " does not exist"},
        {"--trace /dev/full", 1, "the trace /dev/full could not be written (No space left on device)"},
        {"--stats /dev/full", 1, "the stats /dev/full could not be written (No space left on device)"},
        {"--record /dev/full", 1, "the recording /dev/full could not be written (No space left on device)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = run("--frames 3 " + c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        // A refusal is one line on stderr; a run that lost its output prints two.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.status == 2 ? 1 : 2) << r.err;
        // Compared after each case, so the trace names the very option that damaged the store.
        EXPECT_EQ(read(data / "settings.json"), progress);
    }
    // The refusal is for the store's own files, not for the folder they lie in.
    const Outcome fine = run("--frames 3 --trace " + (data / "trace.jsonl").string());
    EXPECT_EQ(fine.status, 0) << "another file in the data folder is fine: " << fine.err;
    // Built by hand because run() sends standard output to a file, and here it has to be
    // /dev/full.
    const std::string toFull = std::string(UNDERTOW_PROGRAM) + " --headless --data-dir " + data.string() +
                               " --frames 3 --trace - > /dev/full 2> " + (dir / "err.txt").string();
    const int raw = std::system(toFull.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << raw;
    EXPECT_NE(read(dir / "err.txt")
                  .find("the trace to standard output could not be written (No space left on device)"),
              std::string::npos);
}

TEST_F(ProgramTest, InputsThatAreNoFileAndOutputsThatShareOneAreRefusedWithStatusTwo) {
    const fs::path data = dir / "data";
    fs::create_directories(data);
    const std::string progress = "{\"CoinsTotal\": 1234}";
    std::ofstream(data / "settings.json") << progress;
    const std::string script = write("s.txt", "frames 2\n").string();
    // The text marks the file: if an output were opened for writing before the check, it would be
    // emptied and the comparison below would fail.
    const std::string trace = write("t.jsonl", "kept\n").string();
    fs::create_symlink(trace, dir / "link.jsonl");
    fs::create_directories(dir / "folder");
    // Opening a pipe for reading waits until somebody writes to it, and nobody does here. The
    // program has to look at the kind of file first, or the run would hang.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    const fs::path big = dir / "big.txt";
    std::ofstream(big).close();
    // 16 << 20 is 16777216 bytes, so the file is one byte over the limit.
    fs::resize_file(big, (16u << 20) + 1); // sparse: no disk used
    const std::string d = dir.string();
    struct Case {
        std::string args;
        std::string said; // the whole line after "undertow: "
    };
    // The shell turns '' into an empty argument. In the rows with two outputs, link.jsonl leads to
    // t.jsonl, and new.jsonl does not exist yet, so there the paths themselves must be resolved to
    // see that they are one. The messages repeat each path as it was given.
    const Case cases[] = {
        {"--script /dev/zero", "/dev/zero: a device or socket, not a file"},
        {"--replay /dev/zero", "/dev/zero: a device or socket, not a file"},
        {"--scene /dev/zero --frames 1", "/dev/zero: a device or socket, not a file"},
        {"--scene " + d + "/pipe --frames 1", d + "/pipe: a named pipe, not a file"},
        {"--script " + d + "/folder", d + "/folder: a folder, not a file"},
        {"--replay " + d + "/folder", d + "/folder: a folder, not a file"},
        {"--script " + d + "/none.txt", d + "/none.txt: cannot be opened (No such file or directory)"},
        {"--script " + big.string(), big.string() + ": larger than 16 MB, so not a script"},
        {"--frames 1 --data-dir ''", "--data-dir needs a folder's name, not an empty one"},
        {"--frames 1 --trace ''", "--trace needs a file's name, not an empty one"},
        {"--frames 1 --trace " + trace + " --stats " + trace, "--stats " + trace +
                                                                  ": the same file as --trace " + trace +
                                                                  "; each output needs a file of its own"},
        {"--frames 1 --trace " + trace + " --stats " + d + "/link.jsonl",
         "--stats " + d + "/link.jsonl: the same file as --trace " + trace +
             "; each output needs a file of its own"},
        {"--frames 1 --stats " + d + "/new.jsonl --record " + d + "/folder/../new.jsonl",
         "--record " + d + "/folder/../new.jsonl: the same file as --stats " + d +
             "/new.jsonl; each output needs a file of its own"},
        {"--script " + script + " --trace " + script,
         "--trace " + script + ": the same file as --script " + script + ", and writing it would wipe it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "undertow: " + c.said + "\n");
        EXPECT_EQ(read(trace), "kept\n");
        EXPECT_EQ(read(script), "frames 2\n");
        // A refused run must not leave an empty output behind; a file left by one case would also
        // change the start of the next.
        EXPECT_FALSE(fs::exists(dir / "new.jsonl"));
    }
    EXPECT_EQ(read(data / "settings.json"), progress);
    // Both options name the same path, which the rule of one file per output would refuse for a
    // regular file.
    EXPECT_EQ(run("--frames 1 --trace /dev/null --stats /dev/null").status, 0) << "a device takes any number";
}

TEST_F(ProgramTest, SeedsTakeTheWholeUnsignedRangeAndAReadOnlyStoreIsNeverWritten) {
    // This is 2^64 - 1, the largest seed. The next one is 2^63, one more than a signed 64-bit
    // number holds, so it would fail if seeds were read as signed.
    EXPECT_EQ(run("--frames 1 --seed 18446744073709551615").status, 0);
    EXPECT_EQ(run("--frames 1 --seed 9223372036854775808").status, 0);
    // One past the largest value, either sign, and digits followed by something else: a parser
    // that wraps around or stops at the first odd character would accept some of these.
    for (const char* bad : {"18446744073709551616", "-1", "+1", "1x"}) {
        const Outcome r = run(std::string("--frames 1 --seed ") + bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("--seed needs a whole number from 0 to 18446744073709551615"), std::string::npos)
            << r.err;
    }
    const fs::path data = dir / "data";
    // The runs above used the same folder, so it is emptied to make the count of files at the end
    // mean something.
    fs::remove_all(data);
    fs::create_directories(data);
    std::ofstream(data / "settings.json") << "{\"CoinsTotal\": 5}";
    // The click has to wait for the start menu's event; 3000 frames bound the wait.
    const fs::path shop =
        write("grant.txt", "until event MenuManager.OnStartMenu max 3000\nclick grant\nframes 3\n");
    const Outcome r =
        run("--dev --store-read-only --script " + shop.string() + " --trace " + (dir / "t.jsonl").string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("read only (--store-read-only); progress of this run is not saved"),
              std::string::npos)
        << r.err;
    // The stored 5 coins became 1005, so the grant took effect within the run; the next check
    // shows that the file still says 5.
    EXPECT_NE(read(dir / "t.jsonl").find("\"t\":\"store\",\"key\":\"CoinsTotal\",\"value\":1005"),
              std::string::npos);
    EXPECT_EQ(read(data / "settings.json"), "{\"CoinsTotal\": 5}");
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(data))
        ++files;
    EXPECT_EQ(files, 1) << "no lock, no temporary file";
}
