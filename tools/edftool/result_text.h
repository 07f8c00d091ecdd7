// The engine's result codes, which the exports pass on, in words.
#pragma once

#include <string>

// "all 64 handles are in use"; for a code without words, "result N".
std::string result_text(int code);
