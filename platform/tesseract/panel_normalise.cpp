#include "platform/tesseract/panel_normalise.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <vector>

namespace qv::platform {
namespace {

// A panel is a flat area of one shade (the page, a coloured button, a selected row, a status bar, a sidebar) that
// fills most of its bounding box, which glyphs, even dense ones, do not, and holds at most the share of other
// pixels that text takes. Each panel is turned into dark text on white: inverted when its text is lighter, then
// scaled so that its shade becomes white. Tall solid areas inside a panel (a text field) are panels of their own.
constexpr int kShadeStep = 16;     // grey levels of one shade
constexpr int kTextContrast = 40;  // grey levels between a panel and its text
constexpr int kMinPanelSide = 12;
constexpr double kMinSolidity = 0.7;
constexpr double kMaxTextShare = 0.25;
constexpr double kMidGrey = 128.0;

struct Panel {
  cv::Rect box;
  cv::Mat region;  // over `box`
  double shade;
  bool light_text;
};

bool is_sub_panel(const std::vector<cv::Point>& outline) {
  const cv::Rect box = cv::boundingRect(outline);
  return box.height >= 2 * kMinPanelSide && cv::contourArea(outline) >= kMinSolidity * box.area();
}

// The area inside outline `i` without its sub-panels, as a mask over the outline's bounding box.
cv::Mat panel_region(const std::vector<std::vector<cv::Point>>& outlines, const std::vector<cv::Vec4i>& hierarchy,
                     int i, const cv::Rect& box) {
  cv::Mat region = cv::Mat::zeros(box.size(), CV_8U);
  cv::drawContours(region, outlines, i, 255, cv::FILLED, cv::LINE_8, cv::noArray(), 0, -box.tl());
  for (int hole = hierarchy[i][2]; hole >= 0; hole = hierarchy[hole][0]) {
    if (!is_sub_panel(outlines[hole])) continue;
    cv::drawContours(region, outlines, hole, 0, cv::FILLED, cv::LINE_8, cv::noArray(), 0, -box.tl());
    // A hole's outline runs over this area's own pixels around it.
    cv::drawContours(region, outlines, hole, 255, 1, cv::LINE_8, cv::noArray(), 0, -box.tl());
  }
  return region;
}

// Solid: it fills its box, or it frames other panels from the edge of the picture (the desktop around a window,
// a dark sidebar and toolbar around an editor) and is somewhere too wide to be a glyph's stroke.
bool is_solid(const cv::Mat& flat, double region_area, const cv::Rect& box, const cv::Size& page) {
  const double n = cv::countNonZero(flat);
  if (n >= kMinSolidity * box.area()) return true;
  const bool at_edge = box.x == 0 || box.y == 0 || box.br().x == page.width || box.br().y == page.height;
  if (!at_edge || n < kMinSolidity * region_area) return false;
  cv::Mat core;
  // Nothing beyond the box counts as flat: a glyph's stroke cut by the picture's edge is no wider for it.
  cv::erode(flat, core, cv::getStructuringElement(cv::MORPH_RECT, {kMinPanelSide, kMinPanelSide}), {-1, -1}, 1,
            cv::BORDER_CONSTANT, 0);
  return cv::countNonZero(core) > 0;
}

std::optional<Panel> as_panel(const cv::Mat& grey, const cv::Mat& shade_mask, cv::Mat region, const cv::Rect& box,
                              const cv::Size& page) {
  const double area = cv::countNonZero(region);
  const cv::Mat flat = region & shade_mask;
  if (!is_solid(flat, area, box, page)) return std::nullopt;
  const double shade = cv::mean(grey, flat)[0];
  const double lighter = cv::countNonZero(region & (grey > shade + kTextContrast));
  const double darker = cv::countNonZero(region & (grey < shade - kTextContrast));
  if (std::max(lighter, darker) > kMaxTextShare * area) return std::nullopt;
  // A dark panel without text turns white too: as if it held light text.
  const bool light_text = lighter > darker || (lighter == darker && shade < kMidGrey);
  return Panel{box, std::move(region), shade, light_text};
}

std::vector<Panel> find_panels(const cv::Mat& grey) {
  std::vector<Panel> panels;
  const cv::Mat shades = grey / kShadeStep;
  for (int shade = 0; shade * kShadeStep < 256; ++shade) {
    const cv::Mat mask = shades == shade;
    std::vector<std::vector<cv::Point>> outlines;
    std::vector<cv::Vec4i> hierarchy;  // next, previous, first hole, parent
    cv::findContours(mask, outlines, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    for (size_t i = 0; i < outlines.size(); ++i) {
      const cv::Rect box = cv::boundingRect(outlines[i]);
      if (hierarchy[i][3] >= 0 || box.width < kMinPanelSide || box.height < kMinPanelSide) continue;
      auto panel = as_panel(grey(box), mask(box), panel_region(outlines, hierarchy, static_cast<int>(i), box), box,
                            grey.size());
      if (panel) panels.push_back(std::move(*panel));
    }
  }
  return panels;
}

}  // namespace

cv::Mat normalise_panels(const cv::Mat& grey) {
  std::vector<Panel> panels = find_panels(grey);
  std::stable_sort(panels.begin(), panels.end(), [](const Panel& a, const Panel& b) {
    return a.box.area() > b.box.area();
  });
  cv::Mat out = grey.clone();
  for (const Panel& panel : panels) {
    cv::Mat pixels;
    grey(panel.box).convertTo(pixels, CV_32F);
    double shade = panel.shade;
    if (panel.light_text) {
      pixels = 255.0 - pixels;
      shade = 255.0 - shade;
    }
    cv::Mat scaled;
    pixels.convertTo(scaled, CV_8U, 255.0 / std::max(shade, 1.0));
    scaled.copyTo(out(panel.box), panel.region);
  }
  return out;
}

}  // namespace qv::platform
