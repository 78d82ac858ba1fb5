// The headless script: one command a line, '#' starts a comment, blank lines are skipped.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct ScriptCommand {
    enum class Kind {
        Frames,     // frames N
        Touch,      // touch N
        Click,      // click action NAME | button PATH | skin-buy I | skin-select I | leaf-buy I | grant
        Until,      // until TYPE NAME [max N]
        AppPause,   // app pause
        AppResume,  // app resume
        Screenshot, // screenshot NAME
        Quit,       // quit
    };
    enum class Target { Action, Button, SkinBuy, SkinSelect, LeafBuy, Grant };

    Kind kind = Kind::Frames;
    Target target = Target::Action;
    long long number = 0; // frames, touches, index, or the frame limit of until
    std::string text;     // action name, button path, screenshot name, or the record type of until
    std::string name;     // the record name of until
    int line = 0;
};

struct Script {
    std::string file;
    std::vector<ScriptCommand> commands;
};

// Parses the whole script first, so that a fault on a later line stops the run before it starts.
// The error reads "FILE:LINE: reason".
std::variant<Script, std::string> parseScript(std::string_view text, const std::string& file);
