// Windows icon files built byte by byte: PNG and BMP (DIB) entries of every colour depth, with and without their
// transparency mask, the choice of the largest entry, and damaged entries.
#include "platform/icon_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/image_codec.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Appends the low `bytes` bytes of `v`, least significant first, the byte order of icon files. At
// most 4 may be asked for, since shifting a 32-bit value by 32 or more is undefined.
void put_le(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

using Pixels = std::vector<std::vector<cv::Vec4b>>;  // rows top-down, RGBA

// Channels are given as red, green, blue, alpha, the order in which the reader returns its pixels.
cv::Vec4b px(int r, int g, int b, int a = 255) {
  return cv::Vec4b(static_cast<uchar>(r), static_cast<uchar>(g), static_cast<uchar>(b), static_cast<uchar>(a));
}

// A DIB as icons store it. With `bits` up to 8 the palette is the distinct colours in order of first use.
std::string dib(const Pixels& rows, int bits, bool with_mask = true) {
  // The width is taken from the first row, so there must be at least one row and all rows must be
  // equally long.
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
  std::vector<cv::Vec4b> palette;
  if (bits <= 8)
    for (const auto& row : rows)
      for (const auto& p : row) {
        // Alpha is zeroed for the comparison, so a transparent pixel shares the palette entry of
        // an opaque one with the same colour. The lookup further down has to build its key the
        // same way or it would miss.
        const cv::Vec4b opaque(p[0], p[1], p[2], 0);
        if (std::find(palette.begin(), palette.end(), opaque) == palette.end()) palette.push_back(opaque);
      }
  std::string out;
  // The height field counts the colour rows and the mask rows together, hence 2 * h. It stays
  // doubled even when the mask is left out, which gives the reader an entry whose mask is missing.
  for (uint32_t v : {40u, static_cast<uint32_t>(w), static_cast<uint32_t>(2 * h)}) put_le(out, v, 4);
  put_le(out, 1, 2);
  put_le(out, static_cast<uint32_t>(bits), 2);
  // The fifth value is the number of palette colours. kArt has 6 distinct ones, so its 8-bit
  // palette holds 6 entries and not 256, and a reader that assumed a full palette would start on
  // the pixels too late.
  for (uint32_t v : {0u, 0u, 0u, 0u, static_cast<uint32_t>(palette.size()), 0u}) put_le(out, v, 4);
  // Palette entries are stored as blue, green, red and a zero byte.
  for (const auto& c : palette) out += std::string{static_cast<char>(c[2]), static_cast<char>(c[1]),
                                                   static_cast<char>(c[0]), 0};
  // Rows are padded to a multiple of 4 bytes. At 24 bits, 3 pixels take 72 bits, and (72 + 31) /
  // 32 = 3 words make 12 bytes, 3 of them padding.
  const size_t row_bytes = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  // Rows are stored bottom-up, while `rows` runs top-down.
  for (int y = h - 1; y >= 0; --y) {
    std::string line(row_bytes, '\0');
    for (int x = 0; x < w; ++x) {
      const cv::Vec4b& p = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
      if (bits >= 24) {
        const size_t at = static_cast<size_t>(x) * (bits / 8);
        line[at] = static_cast<char>(p[2]);
        line[at + 1] = static_cast<char>(p[1]);
        line[at + 2] = static_cast<char>(p[0]);
        if (bits == 32) line[at + 3] = static_cast<char>(p[3]);
      } else if (bits <= 8) {  // a 16-bit entry keeps zero pixels: only its header matters to the reader
        const auto index = static_cast<unsigned>(
            std::find(palette.begin(), palette.end(), cv::Vec4b(p[0], p[1], p[2], 0)) - palette.begin());
        const size_t bit = static_cast<size_t>(x) * bits;
        // Pixels fill a byte from its high bits down. At 4 bits, x = 0 is shifted by 8 - 4 - 0 = 4
        // and x = 1 by 8 - 4 - 4 = 0.
        line[bit / 8] = static_cast<char>(line[bit / 8] | (index << (8 - bits - bit % 8)));
      }
    }
    out += line;
  }
  if (!with_mask) return out;
  // The mask has one bit per pixel, also padded to 4 bytes per row and stored bottom-up. A set bit
  // means transparent and is written only for alpha 0, so a half-transparent pixel counts as
  // visible here. The leftmost pixel is the top bit, which puts x = 2 at 0x20.
  const size_t mask_bytes = ((static_cast<size_t>(w) + 31) / 32) * 4;
  for (int y = h - 1; y >= 0; --y) {
    std::string line(mask_bytes, '\0');
    for (int x = 0; x < w; ++x)
      if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)][3] == 0)
        line[x / 8] = static_cast<char>(line[x / 8] | (0x80 >> (x % 8)));
    out += line;
  }
  return out;
}

// One directory entry with its image data. `width` is listed for both sides and `bits` as the
// depth, whatever the image's own header says, so a test can make the two disagree.
struct IcoEntry {
  int width;
  int bits;
  std::string bytes;
};

std::string ico(const std::vector<IcoEntry>& entries) {
  std::string out;
  put_le(out, 0, 2);
  put_le(out, 1, 2);
  put_le(out, static_cast<uint32_t>(entries.size()), 2);
  // Offsets count from the start of the file, past the 6-byte header and 16 bytes per entry: the
  // first image is at 22 with one entry and at 38 with two.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
  for (const auto& e : entries) {
    // Each side has a single byte in the directory, so 256 and above are written as 0.
    out += static_cast<char>(e.width >= 256 ? 0 : e.width);
    out += static_cast<char>(e.width >= 256 ? 0 : e.width);
    out += std::string(2, '\0');
    put_le(out, 1, 2);
    put_le(out, static_cast<uint32_t>(e.bits), 2);
    put_le(out, static_cast<uint32_t>(e.bytes.size()), 4);
    put_le(out, offset, 4);
    // Offsets add up in entry order, so the images have to be appended in that same order below.
    offset += static_cast<uint32_t>(e.bytes.size());
  }
  for (const auto& e : entries) out += e.bytes;
  return out;
}

// Writes the bytes to a file and reads them back through the platform reader. The process id in
// the file name keeps test processes running side by side apart, and each read() replaces the
// previous content.
class IconFile : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove(path_); }
  std::optional<cv::Mat> read(const std::string& bytes, std::string* error = nullptr) {
    // The temporary stream is flushed and closed by the end of this line, before the reader opens
    // the file.
    std::ofstream(path_, std::ios::binary) << bytes;
    return platform::read_rgba_image_file(path_, error);
  }
  fs::path path_ = fs::temp_directory_path() / ("qv_icon_" + std::to_string(::getpid()) + ".ico");
};

// 3 wide, so every row needs padding; a transparent pixel, and colours that tell the channels apart.
const Pixels kArt = {{px(255, 0, 0), px(0, 255, 0), px(0, 0, 0, 0)}, {px(0, 0, 255), px(9, 17, 26), px(255, 255, 255)}};

TEST_F(IconFile, BitmapEntriesOfEveryDepthKeepTheirColoursAndTransparency) {
  struct Case {
    int bits;
    bool mask;
    int transparent_alpha;  // of the pixel the art leaves transparent
  };
  // Transparency comes from the alpha channel at 32 bits and from the mask at lower depths. A
  // 24-bit entry without a mask has neither, so its transparent pixel comes back opaque, with
  // alpha 255.
  const Case cases[] = {{32, true, 0}, {32, false, 0}, {24, true, 0}, {8, true, 0}, {4, true, 0}, {24, false, 255}};
  for (const auto& c : cases) {
    const auto img = read(ico({{3, c.bits, dib(kArt, c.bits, c.mask)}}));
    ASSERT_TRUE(img) << c.bits << " bits";
    ASSERT_EQ(img->size(), cv::Size(3, 2));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const cv::Vec4b want = kArt[static_cast<size_t>(y)][static_cast<size_t>(x)];
        const cv::Vec4b got = img->at<cv::Vec4b>(y, x);
        EXPECT_EQ(got[3], want[3] ? 255 : c.transparent_alpha) << c.bits << " bits at " << x << "," << y;
        // The colour behind a transparent pixel is left unchecked; only its alpha matters.
        if (want[3]) EXPECT_EQ(got, want) << c.bits << " bits at " << x << "," << y;
      }
  }
  // Half-transparent alpha of a 32-bit entry is kept as it is.
  const auto soft = read(ico({{1, 32, dib({{px(10, 20, 30, 100)}}, 32)}}));
  ASSERT_TRUE(soft);
  EXPECT_EQ(soft->at<cv::Vec4b>(0, 0), px(10, 20, 30, 100));
  // At 1 bit the palette is black, then white, so the three pixels are packed as the bits 010.
  const auto mono = read(ico({{3, 1, dib({{px(0, 0, 0), px(255, 255, 255), px(0, 0, 0)}}, 1)}}));
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->at<cv::Vec4b>(0, 1), px(255, 255, 255));
}

TEST_F(IconFile, TheLargestReadableEntryIsTakenWhetherPngOrBitmap) {
  const std::string png = platform::encode_png(Image(cv::Mat(16, 16, CV_8UC3, cv::Scalar(10, 200, 30))));
  ASSERT_FALSE(png.empty());
  Pixels big(48, std::vector<cv::Vec4b>(48, px(200, 40, 60)));
  // The larger image comes second, so taking simply the first entry would fail here.
  const auto bitmap_larger = read(ico({{16, 32, png}, {48, 32, dib(big, 32)}}));
  ASSERT_TRUE(bitmap_larger);
  EXPECT_EQ(bitmap_larger->size(), cv::Size(48, 48));
  EXPECT_EQ(bitmap_larger->at<cv::Vec4b>(5, 5), px(200, 40, 60));

  std::string damaged = dib(big, 32);
  // The 40-byte header survives whole, but only 60 bytes of pixels are left, and one row needs 48
  // * 4 = 192.
  damaged.resize(100);
  const auto fallback = read(ico({{48, 32, damaged}, {16, 32, png}}));
  ASSERT_TRUE(fallback) << "a damaged entry gives way to the next";
  EXPECT_EQ(fallback->size(), cv::Size(16, 16));
  EXPECT_EQ(fallback->at<cv::Vec4b>(3, 3), px(10, 200, 30));

  std::string error;
  EXPECT_FALSE(read(ico({{48, 32, damaged}}), &error));
  EXPECT_FALSE(error.empty());
  // The directory claims 32 bits while the bitmap's header says 16, so the refusal has to come
  // from the bitmap's own header.
  EXPECT_FALSE(read(ico({{3, 32, dib(kArt, 16)}}), &error)) << "16-bit entries are not icon depths";
}

// A bitmap header that lies about its own size or the picture's is refused, up to the largest side accepted.
TEST_F(IconFile, BitmapHeadersOutOfRangeAreRefused) {
  // Overwrites one 4-byte header field in a copy of the bytes: offset 0 is the header's size, 4
  // the width and 8 the doubled height.
  const auto patched = [](std::string bytes, size_t at, uint32_t value) {
    std::string le;
    put_le(le, value, 4);
    return bytes.replace(at, 4, le);
  };
  // This bitmap is 40 + 2 * 12 + 2 * 4 = 72 bytes long, so the size one past its end is 73.
  const std::string good = dib(kArt, 32);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"header shorter than a bitmap header", patched(good, 0, 39)},
      {"header longer than the entry", patched(good, 0, static_cast<uint32_t>(good.size() + 1))},
      {"no columns", patched(good, 4, 0)},
      {"no rows", patched(good, 8, 0)},
      {"wider than any icon", patched(good, 4, 1025)},
      {"taller than any icon", patched(good, 8, 2 * 1025)},
  };
  for (const auto& c : cases) EXPECT_FALSE(read(ico({{3, 32, c.bytes}}))) << c.what;
  // The directory byte is 0 and can't express 1024, so the real width has to come from the
  // bitmap's header.
  const auto widest = read(ico({{0, 32, dib(Pixels(1, std::vector<cv::Vec4b>(1024, px(1, 2, 3))), 32)}}));
  ASSERT_TRUE(widest) << "1024 px is the largest side read";
  EXPECT_EQ(widest->cols, 1024);
}

TEST_F(IconFile, TheShippedIconServesTheWindowAndTheTray) {
  // The reader accepts a null error pointer.
  const auto shipped = platform::read_ico_file(QV_SOURCE_DIR "/resources/Quorvantis.ico", nullptr);
  ASSERT_TRUE(shipped);
  EXPECT_EQ(shipped->type(), CV_8UC4);
  EXPECT_EQ(shipped->at<cv::Vec4b>(0, 0)[3], 0);
  std::string error;
  // read_ico_file() takes icon files only, so a picture in another format is refused with an error
  // text.
  EXPECT_FALSE(platform::read_ico_file(QV_SOURCE_DIR "/resources/Quorvantis商标.png", &error)) << "not an icon";
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace qv
