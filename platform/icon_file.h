#pragma once
// Reading of Windows icon files: the program's window icon ships as an ICO file with PNG entries.
#include <filesystem>
#include <optional>
#include <string>

namespace qv::platform {

// The bytes of the largest PNG image inside an ICO file; none when the file is missing, damaged or holds no PNG.
std::optional<std::string> ico_png_entry(const std::filesystem::path& path);

}  // namespace qv::platform
