#include "platform/image_codec.h"

#include <leptonica/allheaders.h>

#include <fcntl.h>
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

// The file a save replaces: a symbolic link is followed to the file it names (a chain of them at most as far as
// the kernel would go), so the link stays a link and its target gets the new image.
std::filesystem::path write_target(std::filesystem::path path) {
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) break;
    const std::filesystem::path next = std::filesystem::read_symlink(path, ec);
    if (ec) break;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path;
}

// An existing file keeps its permissions; a new one gets those of any newly created file.
mode_t mode_for(const std::filesystem::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 0777;
  return new_file_mode();
}

// Makes the rename itself durable. Some file systems cannot sync a folder: the image is written either way.
void sync_folder(const std::filesystem::path& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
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
  const std::filesystem::path target = write_target(path);
  std::string temp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    *error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  errno = 0;
  FILE* file = fdopen(fd, "wb");
  bool ok = file && fchmod(fd, mode_for(target)) == 0 && write_pix(file, pix.get(), format);
  ok = (file ? std::fclose(file) == 0 : close(fd) == 0) && ok;
  if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
    *error = "cannot write " + path.string() + (errno ? std::string(": ") + std::strerror(errno) : "");
    unlink(temp.c_str());
    return false;
  }
  sync_folder(target.parent_path());
  return true;
}

}  // namespace qv::platform
