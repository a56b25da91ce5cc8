/*
 * Finds a font file through fontconfig, then measures and paints text with FreeType. Drawing walks
 * the characters with a pen in 64ths of a pixel, has each glyph rendered to a coverage bitmap and
 * blends it into the image. Measuring and drawing both load glyphs into the face's single glyph
 * slot, so each glyph must be used before the next is loaded.
 */
#include "platform/text_render.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "common/utf8.h"

namespace qv::platform {

struct TextRenderer::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // The face goes first, because closing the library also frees the faces it still holds.
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

std::optional<FontFace> find_font(const std::string& family) {
  static std::mutex fc_mutex;  // fontconfig's default configuration is not safe to build from two threads at once
  std::lock_guard lock(fc_mutex);
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  if (!pattern) return std::nullopt;
  // Both substitutions must come before the match, which relies on the configured aliases and
  // defaults they fill in.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return std::nullopt;
  std::optional<FontFace> found;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcChar8* name = nullptr;
    FcPatternGetString(match, FC_FAMILY, 0, &name);
    // `file` and `name` point into `match`, so they are copied into strings before the pattern is
    // destroyed.
    found = FontFace{reinterpret_cast<const char*>(file), index, name ? reinterpret_cast<const char*>(name) : ""};
  }
  FcPatternDestroy(match);
  return found;
}

TextRenderer::TextRenderer(const FontFace& face, int pixel_size) : _face(std::make_unique<Face>()) {
  if (FT_Init_FreeType(&_face->library) != 0) throw std::runtime_error("FreeType did not start");
  if (FT_New_Face(_face->library, face.file.c_str(), face.index, &_face->face) != 0)
    throw std::runtime_error("cannot open font " + face.file);
  // A size of 0 or less is opened as 1, while the error text shows the size asked for.
  if (FT_Set_Pixel_Sizes(_face->face, 0, static_cast<FT_UInt>(std::max(pixel_size, 1))) != 0)
    throw std::runtime_error("font " + face.file + " has no size " + std::to_string(pixel_size));
}

TextRenderer::~TextRenderer() = default;

int TextRenderer::ascent() const { return static_cast<int>(_face->face->size->metrics.ascender >> 6); }

int TextRenderer::line_height() const {
  const auto& m = _face->face->size->metrics;
  // The descender is normally negative, so subtracting it adds the depth: (960 + 256) >> 6 = 19.
  return static_cast<int>((m.ascender - m.descender) >> 6);
}

// Advances are summed in 64ths and cut to whole pixels once, so fractions do not get lost per
// glyph. A character that fails to load adds nothing.
int TextRenderer::width(std::string_view text) const {
  long advance = 0;
  for (char32_t c : utf8::decode(text)) {
    if (FT_Load_Char(_face->face, c, FT_LOAD_DEFAULT) == 0) advance += _face->face->glyph->advance.x;
  }
  return static_cast<int>(advance >> 6);
}

void TextRenderer::draw(Image& rgb, int x, int top, std::string_view text, cv::Vec3b colour) const {
  cv::Mat& mat = rgb.mat();
  const int baseline = top + ascent();
  long pen = static_cast<long>(x) << 6;
  for (char32_t c : utf8::decode(text)) {
    if (FT_Load_Char(_face->face, c, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot glyph = _face->face->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    const int gx = static_cast<int>(pen >> 6) + glyph->bitmap_left;
    // `bitmap_top` counts upwards from the baseline while image rows count downwards: baseline 25
    // and `bitmap_top` 11 start the glyph at row 14.
    const int gy = baseline - glyph->bitmap_top;
    for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
      const int py = gy + row;
      if (py < 0 || py >= mat.rows) continue;
      auto* out = mat.ptr<cv::Vec3b>(py);
      for (int col = 0; col < static_cast<int>(bitmap.width); ++col) {
        const int px = gx + col;
        if (px < 0 || px >= mat.cols) continue;
        const int alpha = bitmap.buffer[row * bitmap.pitch + col];
        // Coverage 0 keeps the pixel and 255 gives the pure colour; the 127 rounds to nearest.
        // Black at coverage 128 over 200 gives (25400 + 127) / 255 = 100.
        for (int ch = 0; ch < 3; ++ch)
          out[px][ch] = static_cast<uchar>((out[px][ch] * (255 - alpha) + colour[ch] * alpha + 127) / 255);
      }
    }
    pen += glyph->advance.x;
  }
}

}  // namespace qv::platform
