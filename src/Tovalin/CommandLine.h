#pragma once
// The options answered before the window system is touched, so they work without a display.
#include <cstdio>
#include <optional>

namespace tv {

// With --help or --version on the command line, prints that text to out and returns the exit
// code; otherwise returns nothing and the program starts.
std::optional<int> AnswerInfoOption(int argc, char** argv, std::FILE* out);

}  // namespace tv
