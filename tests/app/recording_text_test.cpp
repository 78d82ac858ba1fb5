// Recordings from outside: members of the wrong type, a missing header and numbers that do not fit are
// faults naming the line, never an exception or a silently changed value.
#include "app/recording.h"

#include <gtest/gtest.h>
#include <string>
#include <variant>

// readRecordingText returns either a Recording or the fault's text, so each bad input must give
// the string and match it in full, with the given name and the line in front.
TEST(RecordingTextTest, BadRecordingsNameTheLineAndTheReason) {
    const std::string header = "{\"undertow\":\"recording\",\"version\":1,\"seed\":3}\n";
    const std::pair<std::string, std::string> cases[] = {
        {"{\"undertow\":5,\"version\":1,\"seed\":3}\n", "r.rec:1: not an undertow recording"},
        {"{\"undertow\":\"recording\",\"version\":\"1\",\"seed\":3}\n",
         "r.rec:1: recording version \"1\" is not supported"},
        {"{\"undertow\":\"recording\",\"version\":1.5,\"seed\":3}\n",
         "r.rec:1: recording version 1.5 is not supported"},
        {"{\"undertow\":\"recording\",\"version\":1,\"seed\":3,\"scene\":7}\n",
         "r.rec:1: scene: expected a file name"},
        {"{\"undertow\":\"recording\",\"version\":1,\"seed\":3,\"dev\":1}\n",
         "r.rec:1: dev: expected true or false"},
        {"\n\n", "r.rec:1: empty recording"},
        {"\n{\"dt\":0.1,\"touch\":0}\n", "r.rec:2: not an undertow recording"},
        {header + "{\"dt\":0.1,\"touch\":4294967297}\n",
         "r.rec:2: touch: expected a whole number from 0 to 10"},
        {header + "{\"dt\":0.1,\"touch\":0,\"view\":[1e300,720]}\n",
         "r.rec:2: view: expected [width, height]"},
        {header + "{\"dt\":0.1,\"touch\":0,\"ptr\":[[\"d\",1e300,0]]}\n",
         "r.rec:2: ptr: expected [\"d\" or \"u\", x, y] or, for a finger, [\"d\" or \"u\", x, y, id]"},
        {header + "{\"dt\":0.1,\"touch\":0,\"ptr\":[[\"d\",1,2,\"f\"]]}\n",
         "r.rec:2: ptr: expected [\"d\" or \"u\", x, y] or, for a finger, [\"d\" or \"u\", x, y, id]"},
        {header + "{\"dt\":1e999,\"touch\":0}\n", "r.rec:2: the number 1e999 is out of range"},
    };
    for (const auto& [text, message] : cases) {
        const auto read = readRecordingText(text, "r.rec");
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << message;
        EXPECT_EQ(std::get<std::string>(read), message);
    }
    // The blank line between header and frame is skipped, and the last line needs no newline at
    // its end.
    const auto good = readRecordingText(header + "\n{\"dt\":0.5,\"touch\":2,\"view\":[1280,720]}", "r.rec");
    // The streamed get is evaluated only on failure; on a Recording it would throw.
    ASSERT_TRUE(std::holds_alternative<Recording>(good)) << std::get<std::string>(good);
    EXPECT_EQ(std::get<Recording>(good).header.seed, 3u);
    ASSERT_EQ(std::get<Recording>(good).frames.size(), 1u);
    EXPECT_EQ(std::get<Recording>(good).frames[0].touches, 2);

    // A press without an id is the mouse's (script clicks, and recordings from before fingers had ids); a
    // finger's carries its id.
    const auto presses =
        readRecordingText(header + "{\"dt\":0.1,\"touch\":1,\"ptr\":[[\"d\",1,2],[\"u\",3,4,7]]}", "r.rec");
    ASSERT_TRUE(std::holds_alternative<Recording>(presses)) << std::get<std::string>(presses);
    const auto& p = std::get<Recording>(presses).frames.at(0).pointers;
    // An ASSERT, since the lines below index both entries.
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].source, engine::TouchSource::Mouse);
    EXPECT_EQ(p[1].source, engine::TouchSource::Finger);
    EXPECT_EQ(p[1].id, 7);
    // The \"u\" entry is a release; its fourth value, 7, is what makes it a finger's.
    EXPECT_EQ(p[1].kind, engine::PointerEvent::Kind::Up);
}
