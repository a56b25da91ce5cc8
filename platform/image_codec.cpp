#include "platform/image_codec.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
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
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".png") return IFF_PNG;
  if (ext == ".jpg" || ext == ".jpeg") return IFF_JFIF_JPEG;
  if (ext == ".bmp") return IFF_BMP;
  return IFF_UNKNOWN;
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
  const l_ok failed = format == IFF_JFIF_JPEG ? pixWriteJpeg(path.c_str(), pix.get(), 92, 0)
                                              : pixWrite(path.c_str(), pix.get(), format);
  if (failed != 0) {
    *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace qv::platform
