#pragma once
// RGB images as Tk photo images.
#include <array>
#include <optional>
#include <string>

#include "platform/image.h"
#include "tk/interp.h"

namespace qv {

// Fills (creating when missing) the photo `name` with the RGB image; false when Tk refuses.
bool put_rgb_photo(tk::Interp& tk, const std::string& name, const Image& rgb);

// Pixels per inch as the toolkit measures one inch on the screen; 96 when it cannot.
double screen_ppi(tk::Interp& tk);

// A canvas item's bounding box; none when it has none.
std::optional<std::array<int, 4>> canvas_bbox(tk::Interp& tk, const std::string& canvas, const std::string& item);

}  // namespace qv
