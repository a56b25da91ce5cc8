/*
 * Builds a row of Tk buttons and colours them by whether their option equals the current value. A
 * click stores the value, tells the owner and recolours the row, while set() leaves the owner out.
 * Both end in restyle(), which works from value_ alone, so there is no selected index to keep in
 * step.
 */
#include "panel/seg_buttons.h"

namespace qv {

SegButtons::SegButtons(tk::Interp& tk, tk::CommandSet& commands, const std::string& parent,
                       std::vector<SegOption> options, std::string value, OnChange on_change, SegStyle style)
    : tk_(tk), options_(std::move(options)), value_(std::move(value)), on_change_(std::move(on_change)),
      style_(std::move(style)) {
  for (size_t i = 0; i < options_.size(); ++i) {
    const std::string path = parent + ".b" + std::to_string(i);
    const int width = options_[i].width ? options_[i].width : style_.width;
    // The command captures this and the index, so the object must not move or die while its
    // buttons can be clicked.
    tk_.call({"button", path, "-text", options_[i].label, "-font", style_.font, "-padx", style_.padx, "-pady",
              style_.pady, "-relief", "flat", "-borderwidth", 0, "-highlightthickness", 0, "-cursor", "hand2",
              "-command", commands.add([this, i] { click(i); })});
    if (width) tk_.call({path, "configure", "-width", width});
    const int gap = i + 1 < options_.size() ? style_.gap : 0;
    tk_.call({"pack", path, "-side", "left", "-padx", tk::Arg{0, gap}});
    paths_.push_back(path);
  }
  restyle();
}

void SegButtons::set(const std::string& value) {
  value_ = value;
  restyle();
}

std::vector<std::pair<std::string, std::string>> SegButtons::buttons() const {
  std::vector<std::pair<std::string, std::string>> out;
  for (size_t i = 0; i < paths_.size(); ++i) out.emplace_back(paths_[i], options_[i].value);
  return out;
}

void SegButtons::click(size_t index) {
  value_ = options_[index].value;
  if (on_change_) on_change_(value_);
  restyle();
}

void SegButtons::restyle() {
  for (size_t i = 0; i < paths_.size(); ++i) {
    // Looks are taken per button only when their count equals the options'; otherwise the first
    // serves all, so the list must not be empty.
    const SegLook& look = style_.looks.size() == options_.size() ? style_.looks[i] : style_.looks.front();
    const bool selected = options_[i].value == value_;
    tk_.call({paths_[i], "configure", "-background", selected ? look.sel_bg : look.unsel_bg, "-foreground",
              selected ? look.sel_fg : look.unsel_fg});
  }
}

}  // namespace qv
