#pragma once
// A batch translation's results so far, handed over each time a group of lines has come back: one entry per
// input text, "" for the lines still under way or not translated.
#include <functional>
#include <string>
#include <vector>

namespace qv {

using BatchProgress = std::function<void(const std::vector<std::string>& results)>;

}  // namespace qv
