#pragma once
// Start-up check of the outside facilities the program cannot run without.
#include <string>
#include <vector>

namespace qv::platform {

// Names of the required facilities that are missing on this machine (empty when all are there).
std::vector<std::string> missing_required_components();

}  // namespace qv::platform

namespace qv::platform {

// Makes the window system's client library safe for the program's several threads, and turns an error of a window
// request into one console line instead of the end of the process; call before anything else.
void init_window_system_threads();

}  // namespace qv::platform
