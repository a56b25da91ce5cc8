#pragma once
// Opening a file or web address with the user's default application.
#include <string>

namespace qv::platform {

// Starts the desktop's opener with the target as its one argument (never through a shell); false when it cannot start.
bool open_with_default_app(const std::string& target);

}  // namespace qv::platform
