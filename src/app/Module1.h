#pragma once

namespace Module1 {
// The program's start.
int Main(int argc, char** argv);
// Connects the data layer's hooks to the windows that serve them.
void installHooks();
}
