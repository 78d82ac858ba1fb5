// The undertow program as scripts and bug reports use it: exit status, fault lines, determinism.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string err;
};

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() {
        dir = fs::temp_directory_path() / ("undertow-program-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~ProgramTest() override { fs::remove_all(dir); }

    Outcome run(const std::string& args) {
        const fs::path errFile = dir / "stderr.txt";
        const std::string cmd = std::string(UNDERTOW_PROGRAM) + " --headless --data-dir " + (dir / "data").string() +
                                " " + args + " > " + (dir / "stdout.txt").string() + " 2> " + errFile.string();
        const int raw = std::system(cmd.c_str());
        Outcome r;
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
    EXPECT_EQ(r.err.rfind("undertow: --frames", 0), 0u);

    const fs::path scene = write("scene.json", "{\"scene\": \"X\", \"objects\": [{\"name\": 1}]}");
    r = run("--scene " + scene.string() + " --frames 1");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("undertow: " + scene.string() + ": /objects/0/name: ", 0), 0u) << r.err;

    const fs::path waits = write("wait.txt", "until event GameManager.OnGameStop max 5\n");
    r = run("--script " + waits.string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(waits.string() + ":1: no \"event\" record named \"GameManager.OnGameStop\" in 5 frames"),
              std::string::npos)
        << r.err;
}

TEST_F(ProgramTest, ARecordedSessionReplaysToTheSameTrace) {
    const fs::path script = write("s.txt", "frames 30\ntouch 1\nframes 40\ntouch 0\nframes 30\n");
    ASSERT_EQ(run("--script " + script.string() + " --trace " + (dir / "a.jsonl").string() + " --record " +
                  (dir / "rec.jsonl").string())
                  .status,
              0);
    ASSERT_EQ(run("--script " + script.string() + " --trace " + (dir / "b.jsonl").string()).status, 0);
    ASSERT_EQ(run("--replay " + (dir / "rec.jsonl").string() + " --trace " + (dir / "c.jsonl").string()).status, 0);
    const std::string a = read(dir / "a.jsonl");
    // The run reaches the main scene's start screen and its first events.
    EXPECT_NE(a.find("\"name\":\"MenuManager.OnStartMenu\""), std::string::npos);
    EXPECT_EQ(a, read(dir / "b.jsonl"));
    EXPECT_EQ(a, read(dir / "c.jsonl"));
}

TEST_F(ProgramTest, AScriptedTourPlaysShopsAndResetsWithProgressKeptBetweenStarts) {
    const std::string fixtures = UNDERTOW_TEST_FIXTURES;
    const std::string tour = "--dev --script " + fixtures + "/app/tour.txt --trace ";
    ASSERT_EQ(run(tour + (dir / "tour1.jsonl").string()).status, 0);
    const std::string trace = read(dir / "tour1.jsonl");
    for (const char* expected : {
             "\"name\":\"MenuManager.OnResume\"",            // paused and resumed
             "\"name\":\"BubbleControl.OnSuffocate\"",       // sank and ran out of air
             "\"t\":\"panel\",\"name\":\"HighScoreMenu\",\"active\":true",
             "\"t\":\"store\",\"key\":\"o2\",\"value\":1",        // a leaf item bought
             "\"t\":\"store\",\"key\":\"Skin4\",\"value\":1",     // a skin bought
             "\"name\":\"SkinManager.OnSkinChanged\",\"args\":[0]", // and skin 0 chosen again
         }) {
        EXPECT_NE(trace.find(expected), std::string::npos) << expected;
    }
    const std::string stored = read(dir / "data" / "settings.json");
    EXPECT_NE(stored.find("\"Skin4\": 1"), std::string::npos) << stored;

    // The same tour again writes the same trace (a fresh data folder: the same start).
    fs::rename(dir / "data", dir / "data-first");
    ASSERT_EQ(run(tour + (dir / "tour2.jsonl").string()).status, 0);
    EXPECT_EQ(trace, read(dir / "tour2.jsonl"));

    // The next start finds the purchases, and a reset clears them.
    fs::remove_all(dir / "data");
    fs::rename(dir / "data-first", dir / "data");
    ASSERT_EQ(run("--script " + fixtures + "/app/reset.txt --trace " + (dir / "reset.jsonl").string()).status, 0);
    const std::string reset = read(dir / "reset.jsonl");
    EXPECT_NE(reset.find("\"t\":\"store\",\"key\":\"Skin4\",\"value\":0"), std::string::npos);
    EXPECT_NE(reset.find("\"t\":\"store\",\"key\":\"CoinsTotal\",\"value\":0"), std::string::npos);
    EXPECT_NE(read(dir / "data" / "settings.json").find("\"o2\": 0"), std::string::npos);
}
