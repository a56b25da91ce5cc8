#include "hover/box_digest.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

// Channel ch (0 red, 1 green, 2 blue) of the pixel at (row, col) of a test picture.
unsigned char channel(int row, int col, int ch) { return (row * 7 + col * 3 + ch * 50) & 255; }

// The test picture laid out in memory the way `order` keeps it, rows padded to `stride` bytes.
std::vector<unsigned char> picture(int width, int height, PixelOrder order, size_t stride) {
  const int size = order == PixelOrder::bgrx ? 4 : 3;
  std::vector<unsigned char> data(stride * height, 0xEE);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      unsigned char* px = data.data() + r * stride + c * size;
      for (int ch = 0; ch < 3; ++ch) px[order == PixelOrder::rgb ? ch : 2 - ch] = channel(r, c, ch);
    }
  }
  return data;
}

// Digests computed independently (MD5 of "x,y" and the packed RGB bytes).
constexpr const char* kWide = "44603be1aed632da8364cbbd038e6a87";   // 700 x 3 at (10, 20): first 3000 bytes
constexpr const char* kSmall = "6b27211699bef0345a7d6000f6449728";  // 2 x 2 at (-5, 7): all 12 bytes

TEST(BoxDigest, HashesThePointAndTheFirstRgbBytesWhateverTheLayout) {
  struct Case {
    const char* name;
    int width, height;
    PixelOrder order;
    size_t stride;
    int x, y;
    const char* want;
  };
  const Case cases[] = {
      {"packed RGB", 700, 3, PixelOrder::rgb, 2100, 10, 20, kWide},
      {"BGR with padded rows", 700, 3, PixelOrder::bgr, 2112, 10, 20, kWide},
      {"BGRX from the grabber", 700, 3, PixelOrder::bgrx, 2800, 10, 20, kWide},
      {"fewer than 3000 bytes", 2, 2, PixelOrder::rgb, 6, -5, 7, kSmall},
      {"fewer than 3000 bytes, BGRX", 2, 2, PixelOrder::bgrx, 8, -5, 7, kSmall},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto data = picture(c.width, c.height, c.order, c.stride);
    EXPECT_EQ(box_digest(c.x, c.y, {data.data(), c.width, c.height, c.stride, c.order}), c.want);
  }
}

TEST(BoxDigest, OnlyTheTopRowsAndThePointCount) {
  auto data = picture(700, 3, PixelOrder::rgb, 2100);
  const PixelView view{data.data(), 700, 3, 2100, PixelOrder::rgb};
  data[2999] ^= 1;
  EXPECT_NE(box_digest(10, 20, view), kWide);
  data[2999] ^= 1;
  data[3000] ^= 1;
  EXPECT_EQ(box_digest(10, 20, view), kWide);
  EXPECT_NE(box_digest(10, 21, view), kWide);
}

TEST(DuplicateCheck, DropsTheRememberedDigestAndNeverForgets) {
  DuplicateCheck check;
  EXPECT_FALSE(check.repeat("a"));
  EXPECT_FALSE(check.repeat("a")) << "only a remembered digest is a repeat";
  check.remember("a");
  EXPECT_TRUE(check.repeat("a"));
  EXPECT_FALSE(check.repeat("b"));
  check.remember("b");
  EXPECT_FALSE(check.repeat("a"));
  check.remember("");
  EXPECT_FALSE(check.repeat("")) << "a failed digest never drops a job";
  EXPECT_TRUE(check.repeat("b")) << "a failed digest does not replace the stored one";
}

}  // namespace
}  // namespace qv
