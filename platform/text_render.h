#pragma once
// Anti-aliased TrueType text drawn into RGB images, with the face that fontconfig picks for a family name.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/image.h"

namespace qv::platform {

struct FontFace {
  std::string file;
  int index = 0;       // face within a collection (.ttc)
  std::string family;  // its family name, as a toolkit asks for it
};

// The installed face fontconfig chooses for `family` (a substitute when that family is absent); none without fonts.
std::optional<FontFace> find_font(const std::string& family);

// One face at one pixel size. Not shared between threads: FreeType faces are not thread-safe.
class TextRenderer {
 public:
  TextRenderer(const FontFace& face, int pixel_size);  // throws std::runtime_error when the face cannot be opened
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  int width(std::string_view text) const;  // advance width in pixels
  int ascent() const;                      // pixels above the baseline
  int line_height() const;                 // ascent plus descent
  // Draws `text` with its line box's top-left corner at (x, top); pixels outside the image are skipped.
  void draw(Image& rgb, int x, int top, std::string_view text, cv::Vec3b colour) const;

 private:
  struct Face;
  std::unique_ptr<Face> _face;
};

}  // namespace qv::platform
