/*
 * Encodes RGB images through Leptonica, into memory or into a file. Both public functions first
 * copy the pixels with to_pix, whose null result means there is nothing to encode. Saving then
 * fills a temporary file in the target's directory, sets its permissions, flushes it to disk and
 * closes it, and only then renames it, so the target name never shows a partial file.
 */
#include "platform/image_codec.h"

#include <leptonica/allheaders.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

namespace qv::platform {
namespace {

struct PixDeleter {
  void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

PixPtr to_pix(const Image& rgb) {
  if (rgb.empty() || rgb.mat().type() != CV_8UC3) return nullptr;
  PixPtr pix(pixCreate(rgb.width(), rgb.height(), 32));
  if (!pix) return nullptr;
  const int wpl = pixGetWpl(pix.get());
  l_uint32* data = pixGetData(pix.get());
  for (int y = 0; y < rgb.height(); ++y) {
    l_uint32* line = data + static_cast<size_t>(y) * wpl;
    const auto* in = rgb.mat().ptr<cv::Vec3b>(y);
    for (int x = 0; x < rgb.width(); ++x) composeRGBPixel(in[x][0], in[x][1], in[x][2], &line[x]);
  }
  return pix;
}

int format_for(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // The unsigned parameter matters: tolower is undefined for negative char values, which non-ASCII
  // names can produce.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".png") return IFF_PNG;
  if (ext == ".jpg" || ext == ".jpeg") return IFF_JFIF_JPEG;
  if (ext == ".bmp") return IFF_BMP;
  return IFF_UNKNOWN;
}

// The permissions a newly created file gets: 0666 less the process's umask (read without changing it).
mode_t new_file_mode() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Umask:", 0) == 0) return 0666 & ~static_cast<mode_t>(std::strtol(line.c_str() + 6, nullptr, 8));
  return 0644;
}

bool write_pix(FILE* file, Pix* pix, int format) {
  const l_ok failed = format == IFF_JFIF_JPEG ? pixWriteStreamJpeg(file, pix, 92, 0) : pixWriteStream(file, pix, format);
  // Leptonica reports success as 0. The data must reach the disk before the caller renames the
  // file.
  return failed == 0 && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

}  // namespace

std::string encode_png(const Image& rgb) {
  PixPtr pix = to_pix(rgb);
  if (!pix) return {};
  l_uint8* bytes = nullptr;
  size_t size = 0;
  if (pixWriteMemPng(&bytes, &size, pix.get(), 0.0f) != 0 || !bytes) return {};
  std::string png(reinterpret_cast<const char*>(bytes), size);
  lept_free(bytes);
  return png;
}

bool write_image_by_extension(const Image& rgb, const std::filesystem::path& path, std::string* error) {
  const int format = format_for(path);
  if (format == IFF_UNKNOWN) {
    *error = "unknown file extension: " + (path.has_extension() ? path.extension().string() : path.string());
    return false;
  }
  PixPtr pix = to_pix(rgb);
  if (!pix) {
    *error = "no image";
    return false;
  }
  // A failed write must leave an existing file as it was: write beside it, then rename over it.
  std::string temp = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  // mkstemp writes the final name into `temp` and creates the file readable by its owner alone,
  // hence the fchmod below.
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    *error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  // Cleared so that a failure that sets no errno is not reported with a stale reason.
  errno = 0;
  FILE* file = fdopen(fd, "wb");
  bool ok = file && fchmod(fd, new_file_mode()) == 0 && write_pix(file, pix.get(), format);
  // fclose also closes the descriptor, so close is for a failed fdopen only. `ok` stands last so
  // that closing happens even after a failed write.
  ok = (file ? std::fclose(file) == 0 : close(fd) == 0) && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    *error = "cannot write " + path.string() + (errno ? std::string(": ") + std::strerror(errno) : "");
    // Comes after the message is built, since unlink may change errno.
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace qv::platform
