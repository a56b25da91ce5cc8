/*
 * Turns the bytes of a picture file into an RGBA matrix. Both entry points load the file whole
 * through read_bytes; read_rgba_image_file checks the first bytes and hands an icon to
 * read_ico_file, which sorts the directory entries and tries them in turn, while other data goes
 * to Leptonica. PNG entries and other formats end in pix_to_rgba, bitmap entries in decode_dib,
 * which parses the layout by hand. An empty optional signals failure at each level, and the two
 * entry points put the reason into `error`.
 */
#include "platform/icon_file.h"

#include <leptonica/allheaders.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>

namespace qv::platform {
namespace {

constexpr size_t kMaxFileBytes = 16 << 20;
constexpr int kMaxSide = 1024;  // icon entries are 256 px at most; anything far larger is damage
constexpr size_t kEntryBytes = 16, kDirectoryBytes = 6, kDibHeaderBytes = 40;

// Builds a little-endian number of 1 to 4 bytes, starting from the last: the bytes 00 01 give 256.
// The cast keeps a byte above 127 from spreading its sign into the upper bits. Bounds are not
// checked here, so callers must know that `at + bytes` lies within the data.
uint32_t read_le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

void set_error(std::string* error, const char* why) {
  if (error) *error = why;
}

struct PixDeleter {
  void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

std::optional<cv::Mat> pix_to_rgba(Pix* pix) {
  if (!pix) return std::nullopt;
  // A fourth sample marks the alpha byte as meaningful; in other pictures it is ignored and 255 is
  // written instead.
  const bool has_alpha = pixGetDepth(pix) == 32 && pixGetSpp(pix) == 4;
  // A clone only adds a reference to the same pixels, so both owners can release theirs; the
  // conversion makes a new picture.
  PixPtr pix32(has_alpha ? pixClone(pix) : pixConvertTo32(pix));
  if (!pix32) return std::nullopt;
  const int w = static_cast<int>(pixGetWidth(pix32.get())), h = static_cast<int>(pixGetHeight(pix32.get()));
  const int wpl = pixGetWpl(pix32.get());
  const l_uint32* data = pixGetData(pix32.get());
  cv::Mat rgba(h, w, CV_8UC4);
  for (int y = 0; y < h; ++y) {
    const l_uint32* line = data + static_cast<size_t>(y) * wpl;
    auto* out = rgba.ptr<cv::Vec4b>(y);
    for (int x = 0; x < w; ++x) {
      l_int32 r, g, b, a;
      extractRGBAValues(line[x], &r, &g, &b, &a);
      out[x] = cv::Vec4b(static_cast<uchar>(r), static_cast<uchar>(g), static_cast<uchar>(b),
                         has_alpha ? static_cast<uchar>(a) : 255);
    }
  }
  return rgba;
}

std::optional<cv::Mat> decode_png(const std::string& bytes) {
  PixPtr pix(pixReadMem(reinterpret_cast<const l_uint8*>(bytes.data()), bytes.size()));
  return pix_to_rgba(pix.get());
}

// A device-independent bitmap as an icon stores it: the header, a palette for 1, 4 and 8 bits, the colour rows
// bottom-up and then a 1-bit transparency mask, its height counted twice.
std::optional<cv::Mat> decode_dib(const std::string& dib) {
  if (dib.size() < kDibHeaderBytes) return std::nullopt;
  const uint32_t header = read_le(dib, 0, 4);
  // The stored height covers the colour rows and the mask: a 32-pixel icon says 64. Negative
  // heights, which mean top-down rows, fail the check below.
  const int w = static_cast<int32_t>(read_le(dib, 4, 4)), h = static_cast<int32_t>(read_le(dib, 8, 4)) / 2;
  const int bits = static_cast<int>(read_le(dib, 14, 2));
  const uint32_t compression = read_le(dib, 16, 4);
  if (header < kDibHeaderBytes || header > dib.size() || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
    return std::nullopt;
  if ((bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) || (compression != 0 && compression != 3))
    return std::nullopt;
  const uint32_t colours_used = read_le(dib, 32, 4);
  // Zero colours used means a full table, 16 entries for 4 bits.
  const size_t palette_size = bits <= 8 ? (colours_used ? colours_used : 1u << bits) : 0;
  // With compression 3, three 4-byte colour masks stand between header and pixels and are skipped.
  const size_t palette = header + (compression == 3 ? 12 : 0);
  const size_t pixels = palette + 4 * palette_size;
  // Rows are padded to 4 bytes: 17 pixels of 24 bits take 51 bytes, stored as 52.
  const size_t row = ((static_cast<size_t>(w) * bits + 31) / 32) * 4, mask_row = ((static_cast<size_t>(w) + 31) / 32) * 4;
  if (palette_size > 256 || pixels + row * h > dib.size()) return std::nullopt;
  // A missing or cut-off mask does not reject the image; the mask step is skipped.
  const bool has_mask = pixels + row * h + mask_row * h <= dib.size();
  cv::Mat rgba(h, w, CV_8UC4);
  bool any_alpha = false;
  for (int y = 0; y < h; ++y) {
    const size_t line = pixels + row * static_cast<size_t>(h - 1 - y);
    auto* out = rgba.ptr<cv::Vec4b>(y);
    for (int x = 0; x < w; ++x) {
      size_t at = 0;
      uchar a = 255;
      if (bits >= 24) {
        at = line + static_cast<size_t>(x) * (bits / 8);
        if (bits == 32) a = static_cast<uchar>(dib[at + 3]);
      } else {
        const size_t bit = static_cast<size_t>(x) * bits;
        const unsigned byte = static_cast<unsigned char>(dib[line + bit / 8]);
        // The leftmost pixel sits in the highest bits. With 4 bits, x = 2 starts at bit 8 and
        // shifts byte 1 by 4, and x = 3 takes the low half of that byte.
        const unsigned index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // A palette may be shorter than the bit depth allows, so an index past its end rejects the
        // image instead of reading pixel data as a colour.
        if (index >= palette_size) return std::nullopt;
        at = palette + 4 * index;
      }
      any_alpha = any_alpha || a != 0;
      // Palette entries and direct pixels both store blue first, so one offset serves both.
      out[x] = cv::Vec4b(static_cast<uchar>(dib[at + 2]), static_cast<uchar>(dib[at + 1]),
                         static_cast<uchar>(dib[at]), a);
    }
  }
  // Without alpha of its own (fewer bits, or 32 bits all zero), the mask says which pixels are transparent.
  if ((bits != 32 || !any_alpha) && has_mask) {
    const size_t mask = pixels + row * h;
    for (int y = 0; y < h; ++y) {
      const size_t line = mask + mask_row * static_cast<size_t>(h - 1 - y);
      auto* out = rgba.ptr<cv::Vec4b>(y);
      for (int x = 0; x < w; ++x) {
        const bool clear = (static_cast<unsigned char>(dib[line + x / 8]) >> (7 - x % 8)) & 1u;
        out[x][3] = clear ? 0 : 255;
      }
    }
  }
  return rgba;
}

std::optional<std::string> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data;
  // Asking for one byte over the limit tells a file of exactly the limit from a larger one, which
  // is refused.
  data.resize(kMaxFileBytes + 1);
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  data.resize(static_cast<size_t>(in.gcount()));
  if (data.size() > kMaxFileBytes) return std::nullopt;
  return data;
}

bool is_ico(const std::string& data) {
  return data.size() >= kDirectoryBytes && read_le(data, 0, 2) == 0 && read_le(data, 2, 2) == 1;
}

}  // namespace

std::optional<cv::Mat> read_ico_file(const std::filesystem::path& path, std::string* error) {
  const auto data = read_bytes(path);
  if (!data) {
    set_error(error, "无法读取文件");
    return std::nullopt;
  }
  if (!is_ico(*data)) {
    set_error(error, "不是 ICO 文件");
    return std::nullopt;
  }
  // The largest entry first, the deeper one among equals; a damaged entry gives way to the next.
  struct Entry {
    uint32_t width, bits, offset, length;
  };
  std::vector<Entry> entries;
  const uint32_t count = read_le(*data, 4, 2);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = kDirectoryBytes + kEntryBytes * static_cast<size_t>(i);
    // Later entries would lie even further out, so a cut-off directory ends the search but keeps
    // the entries found so far.
    if (at + kEntryBytes > data->size()) break;
    // The width has one byte, so 256 is stored as 0.
    const uint32_t w = read_le(*data, at, 1) ? read_le(*data, at, 1) : 256;
    const uint32_t len = read_le(*data, at + 8, 4), off = read_le(*data, at + 12, 4);
    // The offset is tested first so that the subtraction cannot wrap around; 8 bytes are the least
    // the PNG signature test needs.
    if (off > data->size() || len > data->size() - off || len < 8) continue;
    entries.push_back({w, read_le(*data, at + 6, 2), off, len});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.width != b.width ? a.width > b.width : a.bits > b.bits;
  });
  for (const auto& e : entries) {
    const std::string bytes = data->substr(e.offset, e.length);
    auto image = bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 ? decode_png(bytes) : decode_dib(bytes);
    if (image) return image;
  }
  set_error(error, "ICO 文件中没有可用的图像");
  return std::nullopt;
}

std::optional<cv::Mat> read_rgba_image_file(const std::filesystem::path& path, std::string* error) {
  const auto head = read_bytes(path);
  if (!head) {
    set_error(error, "无法读取文件");
    return std::nullopt;
  }
  if (is_ico(*head)) return read_ico_file(path, error);
  PixPtr pix(pixReadMem(reinterpret_cast<const l_uint8*>(head->data()), head->size()));
  auto image = pix_to_rgba(pix.get());
  if (!image) set_error(error, "不是可读的图像文件");
  return image;
}

}  // namespace qv::platform
