#pragma once
// Encoding RGB images into the file formats the program writes: PNG for the clipboard, and PNG, JPEG or BMP
// chosen by a file's extension when an image is saved.
#include <filesystem>
#include <string>

#include "platform/image.h"

namespace qv::platform {

// The image as PNG file bytes; empty on failure.
std::string encode_png(const Image& rgb);

// Writes the image in the format its extension names (".png", ".jpg", ".jpeg", ".bmp"; case ignored).
// The file is replaced whole or not at all. False with `error` set for an unknown extension or a failed write.
bool write_image_by_extension(const Image& rgb, const std::filesystem::path& path, std::string* error);

}  // namespace qv::platform
