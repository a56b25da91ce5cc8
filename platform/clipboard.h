#pragma once
// The clipboard's image side: the program offers an image as "image/png" until another client takes the
// clipboard. Texts go through the toolkit's own clipboard.
#include <memory>
#include <string>

namespace qv::platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Takes the clipboard and offers `png` (PNG file bytes). Any thread. False, with `error` set, when there is no
  // display or the clipboard could not be taken.
  virtual bool set_image_png(std::string png, std::string* error) = 0;
};

std::unique_ptr<Clipboard> make_clipboard();

}  // namespace qv::platform
