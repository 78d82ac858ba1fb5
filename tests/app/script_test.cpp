// The headless script language: what parses, and faults that name the line.
#include "app/script.h"

#include <gtest/gtest.h>
#include <variant>

TEST(ScriptTest, CommandsParseWithCommentsAndBlankLines) {
    const auto parsed =
        parseScript("# start a run\n\nclick action LoadPlayMenu\ntouch 1  # hold\nframes 30\n"
                    "until event GameManager.OnGameStop max 20000\nclick skin-buy 3\nclick grant\n"
                    "app pause\nscreenshot run-1\nquit\nclick button Main Camera/Canvas/A B\n",
                    "s.txt");
    ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << std::get<std::string>(parsed);
    const auto& c = std::get<Script>(parsed).commands;
    // The comment line and the blank line make no command, and the ten others make one each. The
    // indexes below rely on this count.
    ASSERT_EQ(c.size(), 10u);
    EXPECT_EQ(c[0].kind, ScriptCommand::Kind::Click);
    EXPECT_EQ(c[0].text, "LoadPlayMenu");
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].number, 1);
    EXPECT_EQ(c[3].kind, ScriptCommand::Kind::Until);
    // An until is split in three: the record's type in text, its name in name and the limit of
    // frames in number.
    EXPECT_EQ(c[3].text, "event");
    EXPECT_EQ(c[3].name, "GameManager.OnGameStop");
    EXPECT_EQ(c[3].number, 20000);
    EXPECT_EQ(c[4].target, ScriptCommand::Target::SkinBuy);
    EXPECT_EQ(c[4].number, 3);
    EXPECT_EQ(c[5].target, ScriptCommand::Target::Grant);
    EXPECT_EQ(c[7].text, "run-1");
    EXPECT_EQ(c[9].target, ScriptCommand::Target::Button);
    EXPECT_EQ(c[9].text, "Main Camera/Canvas/A B") << "a path keeps the spaces of its names";
}

TEST(ScriptTest, FaultsNameTheFileAndLine) {
    // Each row is an input and the start its fault must have. Most rows pin only the place, so
    // their wording may change; the last pins the words too.
    const char* bad[][2] = {
        {"frames\n", "s.txt:1: "},
        {"frames 10\nframes -1\n", "s.txt:2: "},
        {"touch many", "s.txt:1: "},
        {"click action", "s.txt:1: "},
        {"click button", "s.txt:1: "},
        {"click leaf-buy x", "s.txt:1: "},
        {"until event", "s.txt:1: "},
        {"until event A.B max 0", "s.txt:1: "},
        {"\n\nscreenshot ../../etc/x", "s.txt:3: "}, // a name, not a path
        {"app sleep", "s.txt:1: "},
        {"jump 3", "s.txt:1: unknown command \"jump\""},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b[0]);
        const auto parsed = parseScript(b[0], "s.txt");
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
        EXPECT_EQ(std::get<std::string>(parsed).rfind(b[1], 0), 0u) << std::get<std::string>(parsed);
    }
}

TEST(ScriptTest, AFaultShowsControlBytesEscapedAndIsNotCutAtANul) {
    // The length is given because a string built from the literal alone would end at the NUL. The
    // 26 bytes are 9 for the first line and 17 for the second, NUL included.
    const std::string text("frames 1\nfly\x1b]0;owned\x07\0now", 26);
    const auto parsed = parseScript(text, "s.txt");
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_EQ(std::get<std::string>(parsed), "s.txt:2: unknown command \"fly\\x1b]0;owned\\x07\\x00now\"");
    // The same escape by its C1 form.
    const auto c1 = parseScript("fly\xc2\x9d"
                                "0;owned\xc2\x9c",
                                "s.txt");
    // U+009D, in UTF-8 the bytes c2 9d, is the single-character form of ESC ], and U+009C ends
    // such a sequence. Both bytes are shown escaped. The literal is split because \x9d followed by
    // 0 would be read as one longer hex escape.
    ASSERT_TRUE(std::holds_alternative<std::string>(c1));
    EXPECT_EQ(std::get<std::string>(c1), "s.txt:1: unknown command \"fly\\xc2\\x9d0;owned\\xc2\\x9c\"");
}
