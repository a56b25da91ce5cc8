#pragma once
// The ink box of a text in one TrueType face at a given pixel size, as an image library reports it when it lays
// the text out from the pen position (0, 0) at the ascender line.
#include <memory>
#include <optional>
#include <string_view>

#include "platform/text_render.h"

namespace qv::platform {

struct TextBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// Not shared between threads: FreeType faces are not thread-safe.
class TextMeasure {
 public:
  explicit TextMeasure(const FontFace& face);  // throws std::runtime_error when the face cannot be opened
  ~TextMeasure();
  TextMeasure(const TextMeasure&) = delete;
  TextMeasure& operator=(const TextMeasure&) = delete;

  // Horizontally from the smaller of 0 and the first ink to the larger of the advance and the last ink;
  // vertically the ink below the ascender line. None when the size cannot be set.
  std::optional<TextBox> bbox(std::string_view text, int pixel_size);

 private:
  struct Face;
  std::unique_ptr<Face> _face;
};

}  // namespace qv::platform
