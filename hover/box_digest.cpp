/*
 * Hashes a hover point together with the leading pixels of its box, converted to packed RGB first
 * so that the memory layout does not change the digest. The duplicate check holds a single digest,
 * and an empty one, the sign of a failed hash, neither matches nor replaces it.
 */
#include "hover/box_digest.h"

#include <openssl/evp.h>

#include <algorithm>

namespace qv {
namespace {

// The first `limit` bytes of the image as packed RGB.
std::string rgb_prefix(const PixelView& p, size_t limit) {
  std::string out;
  if (!p.data || p.width <= 0 || p.height <= 0) return out;
  const size_t pixel = p.order == PixelOrder::bgrx ? 4 : 3;
  const bool reversed = p.order != PixelOrder::rgb;
  out.reserve(limit);
  for (int row = 0; row < p.height && out.size() < limit; ++row) {
    // Rows start at multiples of the stride, so padding after the last pixel stays out of the
    // digest.
    const unsigned char* px = p.data + size_t(row) * p.stride;
    for (int col = 0; col < p.width && out.size() < limit; ++col, px += pixel) {
      const unsigned char rgb[3] = {px[reversed ? 2 : 0], px[1], px[reversed ? 0 : 2]};
      // The cap can cut a pixel short when the limit is not a multiple of 3; 3000 bytes are
      // exactly 1000 pixels.
      out.append(reinterpret_cast<const char*>(rgb), std::min<size_t>(3, limit - out.size()));
    }
  }
  return out;
}

}  // namespace

std::string box_digest(int x, int y, const PixelView& pixels) {
  const std::string message = std::to_string(x) + "," + std::to_string(y) + rgb_prefix(pixels, kDigestPixelBytes);
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(message.data(), message.size(), md, &size, EVP_md5(), nullptr) != 1) return {};
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    out += hex[md[i] >> 4];
    out += hex[md[i] & 15];
  }
  return out;
}

bool DuplicateCheck::repeat(const std::string& digest) const {
  return !digest.empty() && _last_box_hash.load() == digest;  // no digest could be made: never a repeat
}

void DuplicateCheck::remember(const std::string& digest) {
  if (!digest.empty()) _last_box_hash.store(digest);
}

}  // namespace qv
