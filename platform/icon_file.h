#pragma once
// Reading the program's pictures (window and tray icons, the logo) as 8-bit RGBA with straight alpha: Windows
// icon files by their own directory, every other format through Leptonica.
#include <opencv2/core.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace qv::platform {

// The largest image of an ICO file, from its PNG or BMP (DIB) entry; none with the reason in `error` when the
// file is missing, damaged or holds no readable entry.
std::optional<cv::Mat> read_ico_file(const std::filesystem::path& path, std::string* error);

// An ICO file as above; PNG, BMP, JPEG and the other formats Leptonica reads otherwise, opaque when they have no
// alpha channel.
std::optional<cv::Mat> read_rgba_image_file(const std::filesystem::path& path, std::string* error);

}  // namespace qv::platform
