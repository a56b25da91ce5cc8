#pragma once
// A modal information box with an OK button, shown before any other window of the program exists.
#include <string>

namespace qv::platform {

// Returns false when the box could not be shown (no display).
bool show_info_box(const std::string& title, const std::string& text);

}  // namespace qv::platform
