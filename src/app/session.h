// One run of the program: set up the runtime, enter the first scene, run frames until done.
#pragma once

#include "app/command_line.h"

int runSession(const CommandLine& options, const char* programPath);
