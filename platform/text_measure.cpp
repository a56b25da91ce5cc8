/*
 * Lays a text out glyph by glyph without drawing it, growing a box around the ink while a pen
 * moves by each advance. FreeType reports in 64ths of a pixel, so edges are rounded outwards to
 * whole pixels.
 */
#include "platform/text_measure.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <stdexcept>

#include "common/utf8.h"

namespace qv::platform {

struct TextMeasure::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// If either step throws, the already built `_face` member is still destroyed and releases what was
// opened.
TextMeasure::TextMeasure(const FontFace& face) : _face(std::make_unique<Face>()) {
  if (FT_Init_FreeType(&_face->library) != 0) throw std::runtime_error("FreeType did not start");
  if (FT_New_Face(_face->library, face.file.c_str(), face.index, &_face->face) != 0)
    throw std::runtime_error("cannot open font " + face.file);
}

TextMeasure::~TextMeasure() = default;

std::optional<TextBox> TextMeasure::bbox(std::string_view text, int pixel_size) {
  FT_Face face = _face->face;
  if (pixel_size < 1 || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size)) != 0) return std::nullopt;
  const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  long pen = 0;  // 26.6 fixed point
  int left = 0, right = 0, top = ascent, bottom = ascent;
  bool ink = false;
  for (char32_t c : utf8::decode(text)) {
    if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0) continue;
    const FT_GlyphSlot glyph = face->glyph;
    const FT_Glyph_Metrics& m = glyph->metrics;
    if (m.width > 0 && m.height > 0) {
      // Left edges round down and right edges up: pen 0, bearing 70 and width 400 give 1 and (470
      // + 63) >> 6 = 8.
      const int x0 = static_cast<int>((pen + m.horiBearingX) >> 6);
      const int x1 = static_cast<int>((pen + m.horiBearingX + m.width + 63) >> 6);
      const int y0 = ascent - static_cast<int>((m.horiBearingY + 63) >> 6);
      const int y1 = ascent - static_cast<int>((m.horiBearingY - m.height) >> 6);
      left = std::min(left, x0);
      right = std::max(right, x1);
      // The first inked glyph replaces the starting value; text without ink keeps top and bottom
      // at the ascent, a box of zero height.
      top = ink ? std::min(top, y0) : y0;
      bottom = ink ? std::max(bottom, y1) : y1;
      ink = true;
    }
    pen += glyph->advance.x;
  }
  right = std::max(right, static_cast<int>(pen >> 6));
  return TextBox{left, top, right, bottom};
}

}  // namespace qv::platform
