// Script clicks press a button as a finger does, through the UI's hit test: a covered button is a fault
// of the script's line, and a recorded session with clicks replays to the same trace. And what a player's
// terminal gets in normal play: no diagnostic notes unless asked for.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ScriptedClicksTest : public ::testing::Test {
protected:
    ScriptedClicksTest() {
        dir = fs::temp_directory_path() / ("undertow-clicks-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~ScriptedClicksTest() override { fs::remove_all(dir); }

    // Runs the program headless on a fresh data folder; returns the exit status, standard error in `err`.
    int run(const std::string& args, const std::string& data = "data") {
        const std::string cmd = std::string(UNDERTOW_PROGRAM) + " --headless --data-dir " +
                                (dir / data).string() + " " + args + " > /dev/null 2> " +
                                (dir / "stderr.txt").string();
        const int raw = std::system(cmd.c_str());
        err = read(dir / "stderr.txt");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string script(const std::string& text) {
        std::ofstream(dir / "s.txt", std::ios::binary) << text;
        return (dir / "s.txt").string();
    }
    fs::path dir;
    std::string err;
};

} // namespace

TEST_F(ScriptedClicksTest, AButtonUnderAnotherPanelIsAFaultOfTheLineThatClicksIt) {
    // The reset question's shade covers the settings panel's back button.
    const std::string s =
        script("frames 80\nclick action LoadSettingsMenu\nframes 5\nclick action LoadResetQuestion\n"
               "frames 5\nclick action UnloadSettingsMenu\n");
    EXPECT_EQ(run("--script " + s), 2);
    EXPECT_EQ(err,
              "undertow: " + s +
                  ":6: the button \"Canvas/SettingsMenu/SettingsBack\" is covered: no press reaches it\n");

    // A button on a hidden panel is no button at all.
    EXPECT_EQ(run("--script " + script("frames 80\nclick action Resume\n")), 2);
    EXPECT_NE(err.find("s.txt:2: no active button has the action or click target \"Resume\""),
              std::string::npos)
        << err;
}

TEST_F(ScriptedClicksTest, AnActionPressesTheOneButtonAFingerCouldReachThatHasIt) {
    const fs::path trace = dir / "t.jsonl";
    const std::string question = "frames 80\nclick grant\nframes 3\nclick action LoadSettingsMenu\nframes 5\n"
                                 "click action LoadResetQuestion\nframes 5\n";
    // Both answers close the question: the name is refused, naming both, and nothing is reset.
    EXPECT_EQ(run("--dev --script " + script(question + "click action UnloadResetQuestion\nframes 5\n") +
                  " --trace " + trace.string()),
              2);
    EXPECT_NE(err.find(":8: a press reaches more than one of the buttons it names: "
                       "\"Canvas/SettingsMenu/ResetQuestion/ResetYes\" and "
                       "\"Canvas/SettingsMenu/ResetQuestion/ResetNo\" (click button PATH names one)"),
              std::string::npos)
        << err;
    EXPECT_EQ(read(trace).find("\"key\":\"CoinsTotal\",\"value\":0"), std::string::npos) << "nothing reset";

    // The click sound is bound on the covered reset button and on "No" over it: "No" is pressed, and the
    // question, closed, lets the reset button be pressed again. Then "Yes" by its path resets.
    ASSERT_EQ(run("--dev --script " +
                      script(question + "click action ClickSound\nframes 5\nclick action LoadResetQuestion\n"
                                        "frames 5\nclick button Canvas/SettingsMenu/ResetQuestion/ResetYes\n"
                                        "frames 5\n") +
                      " --trace " + trace.string(),
                  "data-2"),
              0)
        << err;
    const std::string t = read(trace);
    const auto granted = t.find("\"key\":\"CoinsTotal\",\"value\":1000");
    ASSERT_NE(granted, std::string::npos);
    EXPECT_NE(t.find("\"key\":\"CoinsTotal\",\"value\":0", granted), std::string::npos) << "yes resets";

    // With the skin shop open, its own leaf tab is the one over it: the shop's covered tab is passed by.
    EXPECT_EQ(run("--script " +
                      script("frames 80\nclick action LoadStore\nframes 5\nclick action LoadSkinShop\n"
                             "frames 5\nclick action LoadLeafShop\nframes 5\nclick leaf-buy 0\nframes 5\n"),
                  "data-3"),
              0)
        << err;

    // A path goes through the hit test too; a path that names no shown button says so.
    EXPECT_EQ(run("--dev --script " + script(question + "click button Canvas/SettingsMenu/SettingsBack\n"),
                  "data-4"),
              2);
    EXPECT_NE(err.find("the button \"Canvas/SettingsMenu/SettingsBack\" is covered: no press reaches it"),
              std::string::npos)
        << err;
    EXPECT_EQ(run("--script " + script("frames 80\nclick button Canvas/PauseMenu/ResumeButton\n"), "data-5"),
              2);
    EXPECT_NE(err.find(":2: no active button at the path \"Canvas/PauseMenu/ResumeButton\""),
              std::string::npos)
        << err;
}

TEST_F(ScriptedClicksTest, ARecordedSessionWithClicksReplaysToTheSameTrace) {
    const std::string s =
        script("frames 80\nclick action LoadPlayMenu\ntouch 1\nframes 40\nclick action LoadPauseMenu\n"
               "frames 5\nclick action LoadStartMenu\nframes 5\nclick grant\nclick action LoadStore\n"
               "frames 5\nclick leaf-buy 1\nframes 5\nclick action LoadSkinShop\nframes 5\n"
               "click skin-buy 2\nframes 5\nclick skin-select 0\nframes 30\n");
    const fs::path a = dir / "a.jsonl", b = dir / "b.jsonl", rec = dir / "rec.jsonl";
    ASSERT_EQ(run("--dev --script " + s + " --trace " + a.string() + " --record " + rec.string()), 0) << err;
    ASSERT_EQ(run("--replay " + rec.string() + " --trace " + b.string(), "replay-data"), 0) << err;
    const std::string recorded = read(a);
    for (const char* expected : {"\"name\":\"GameManager.OnGameStop\"", "\"key\":\"o1\",\"value\":1",
                                 "\"key\":\"Skin2\",\"value\":1", "\"key\":\"SkinSelected\",\"value\":0"})
        EXPECT_NE(recorded.find(expected), std::string::npos) << expected;
    EXPECT_EQ(recorded, read(b));
}

TEST_F(ScriptedClicksTest, NormalPlayWritesNoDiagnosticNotesUnlessAskedFor) {
    // Home from the pause screen with the air bar full: its fade cannot start on the hidden panel.
    const std::string s =
        script("frames 80\nclick action LoadPlayMenu\ntouch 1\nframes 100\n"
               "click action LoadPauseMenu\nframes 5\nclick action LoadStartMenu\nframes 30\n");
    ASSERT_EQ(run("--script " + s), 0) << err;
    EXPECT_EQ(err.find("not started"), std::string::npos) << err;
    EXPECT_EQ(err.rfind("undertow: headless run of MainScene", 0), 0u) << "only the run's summary: " << err;
    ASSERT_EQ(run("--script " + s + " --verbose", "verbose-data"), 0) << err;
    EXPECT_NE(err.find("undertow: routine \"FadeGreen\" not started"), std::string::npos) << err;
}

TEST_F(ScriptedClicksTest, AHeadlessRunTallerThanWideShowsTheTurnPhonePictureAndReplaysSo) {
    const fs::path trace = dir / "t.jsonl", replayed = dir / "r.jsonl", rec = dir / "rec.jsonl";
    ASSERT_EQ(run("--size 720x1280 --frames 120 --trace " + trace.string() + " --record " + rec.string()), 0)
        << err;
    EXPECT_NE(read(trace).find("\"t\":\"panel\",\"name\":\"TurnPhone\",\"active\":true}"), std::string::npos);
    // The recording keeps the output's shape: played back, the picture shows again.
    ASSERT_EQ(run("--replay " + rec.string() + " --trace " + replayed.string(), "replay-data"), 0) << err;
    EXPECT_EQ(read(trace), read(replayed));
    ASSERT_EQ(run("--size 1280x720 --frames 120 --trace " + trace.string(), "wide-data"), 0) << err;
    EXPECT_EQ(read(trace).find("TurnPhone"), std::string::npos);
}
