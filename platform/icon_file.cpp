#include "platform/icon_file.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace qv::platform {
namespace {

uint32_t read_le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

}  // namespace

std::optional<std::string> ico_png_entry(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 6 || read_le(data, 0, 2) != 0 || read_le(data, 2, 2) != 1) return std::nullopt;
  const uint32_t count = read_le(data, 4, 2);
  std::optional<std::string> best;
  uint32_t best_size = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = 6 + 16 * static_cast<size_t>(i);
    if (entry + 16 > data.size()) break;
    const uint32_t w = read_le(data, entry, 1) ? read_le(data, entry, 1) : 256;
    const uint32_t len = read_le(data, entry + 8, 4), off = read_le(data, entry + 12, 4);
    if (off > data.size() || len > data.size() - off || len < 8) continue;
    if (data.compare(off, 8, "\x89PNG\r\n\x1a\n") != 0) continue;
    if (w > best_size) {
      best_size = w;
      best = data.substr(off, len);
    }
  }
  return best;
}

}  // namespace qv::platform
