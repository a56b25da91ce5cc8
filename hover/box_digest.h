#pragma once
// Duplicate check of hover jobs: the same point over the same top rows of the box is not recognised twice.
#include <cstddef>
#include <optional>
#include <string>

#include "hover/shared_value.h"

namespace qv {

enum class PixelOrder { rgb, bgr, bgrx };

// Pixels as they lie in memory: rows of `stride` bytes, each pixel 3 (rgb, bgr) or 4 (bgrx) bytes.
struct PixelView {
  const unsigned char* data = nullptr;
  int width = 0;
  int height = 0;
  size_t stride = 0;
  PixelOrder order = PixelOrder::rgb;
};

inline constexpr size_t kDigestPixelBytes = 3000;

// Lower-case hex MD5 of "x,y" followed by the first 3000 bytes of the image as packed RGB, row by row from the
// top left (all of them when there are fewer), whatever the memory layout. Empty if the digest fails.
std::string box_digest(int x, int y, const PixelView& pixels);

// Holds the digest of the last job that finished while its results were wanted; it is never cleared. The hover
// worker compares, the UI thread stores once the job's display steps have run.
class DuplicateCheck {
 public:
  // True when `digest` equals the stored one. An empty digest is never a repeat.
  bool repeat(const std::string& digest) const;
  // An empty digest does not replace the stored one.
  void remember(const std::string& digest);

 private:
  SharedValue<std::optional<std::string>> _last_box_hash;
};

}  // namespace qv
