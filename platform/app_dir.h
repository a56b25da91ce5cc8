#pragma once
// Where the program's resource files (icons, logo, about texts, local dictionary) are found.
#include <filesystem>

namespace qv::platform {

// The folder of the running executable.
std::filesystem::path executable_dir();
// The resource folder: "resources" beside the executable when it exists, else the executable's own folder.
std::filesystem::path resource_dir();

}  // namespace qv::platform
