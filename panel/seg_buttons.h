#pragma once
// A row of buttons of which one is selected: the settings window's segmented choices.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tk/interp.h"

namespace qv {

struct SegOption {
  std::string label;
  std::string value;
  int width = 0;  // in characters; 0 takes the group's width
};

struct SegLook {
  const char* sel_bg = "#4a90d9";
  const char* sel_fg = "#FFFFFF";
  const char* unsel_bg = "#e8edf2";
  const char* unsel_fg = "#333333";
};

struct SegStyle {
  std::vector<SegLook> looks = {SegLook{}};  // one for every button, or one per option
  tk::Arg font = {"Microsoft YaHei", 9};
  int padx = 8;
  int pady = 2;
  int width = 0;  // 0: as wide as the label
  int gap = 3;
};

class SegButtons {
 public:
  using OnChange = std::function<void(const std::string& value)>;

  // Buttons "<parent>.b0", "<parent>.b1", ... left to right. A click sets the value, runs `on_change` (also for
  // the button already selected) and restyles.
  SegButtons(tk::Interp& tk, tk::CommandSet& commands, const std::string& parent, std::vector<SegOption> options,
             std::string value, OnChange on_change, SegStyle style = {});

  // Writes the value without running on_change and restyles at once; a value no button holds selects none.
  void set(const std::string& value);
  const std::string& value() const { return value_; }
  // (button, value) pairs in order.
  std::vector<std::pair<std::string, std::string>> buttons() const;

 private:
  void click(size_t index);
  void restyle();

  tk::Interp& tk_;
  std::vector<SegOption> options_;
  std::vector<std::string> paths_;
  std::string value_;
  OnChange on_change_;
  SegStyle style_;
};

}  // namespace qv
