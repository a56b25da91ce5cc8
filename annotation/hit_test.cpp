/*
 * Finds the annotation under a canvas point. Item coordinates are mapped through the view first
 * and compared in canvas pixels, so the fixed margins feel the same at every zoom. item_hit picks
 * the test by tool, and the two finders run it over the list.
 */
#include "annotation/hit_test.h"

#include <algorithm>
#include <cmath>

#include "common/utf8.h"

namespace qv {
namespace {

constexpr double kShapeMargin = 8;
constexpr double kLineReach = 8;
constexpr double kTextMargin = 4;

double length(PointF a, PointF b) { return std::hypot(b.x - a.x, b.y - a.y); }

bool text_hit(const AnnotationItem& item, const ViewMapping& view, PointF p, const TextMeasure& measure) {
  const PointF at = view.to_canvas(item.coords[0]);
  const int points = text_points(item.font_size, view.effective_zoom());
  // An empty measure function must not be called, so it is tested first; without a box the
  // estimate below is used.
  if (const auto box = measure ? measure(item, at, points) : std::nullopt)
    return box->grown(kTextMargin).contains(p.x, p.y);
  const double chars = static_cast<double>(utf8::length(item.text));
  // Takes the point as the top left corner: 3 characters at 10 points make a box 24 wide and 12
  // high.
  return Box{at.x, at.y, at.x + chars * points * 0.8, at.y + points * 1.2}.contains(p.x, p.y);
}

bool stroke_hit(const std::vector<PointF>& points, PointF p, double reach) {
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (length(points[i - 1], points[i]) < 1) continue;
    if (segment_distance(p, points[i - 1], points[i]) < reach) return true;
  }
  return false;
}

}  // namespace

double segment_distance(PointF p, PointF a, PointF b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  // Clamping keeps the nearest point on the segment: for a (0, 0), b (10, 0) and p (12, 5), t is
  // 1.2, cut to 1. Coinciding ends give the distance to a.
  const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool item_hit(const AnnotationItem& item, const ViewMapping& view, PointF p, const TextMeasure& measure) {
  if (item.coords.empty()) return false;
  if (item.tool == "text") return text_hit(item, view, p, measure);
  std::vector<PointF> pts;
  pts.reserve(item.coords.size());
  for (const PointF& c : item.coords) pts.push_back(view.to_canvas(c));
  if (pts.size() < 2) return false;
  // The interior counts too, and for an ellipse the corners of its box.
  if (item.tool == "rect" || item.tool == "ellipse") return box_of(pts[0], pts[1]).grown(kShapeMargin).contains(p.x, p.y);
  if (item.tool == "line" || item.tool == "arrow") return stroke_hit({pts[0], pts[1]}, p, kLineReach);
  // A thick stroke is hit over its drawn width: thickness 12 at zoom 2 reaches 16 pixels.
  if (item.tool == "pencil" || item.tool == "marker")
    return stroke_hit(pts, p, std::max(kLineReach, item.thickness * view.effective_zoom() / 2 + 4));
  return false;
}

std::optional<std::size_t> find_item_at(const std::vector<AnnotationItem>& items, const ViewMapping& view, PointF p,
                                        const TextMeasure& measure) {
  for (std::size_t i = items.size(); i-- > 0;)
    if (item_hit(items[i], view, p, measure)) return i;
  return std::nullopt;
}

std::optional<std::size_t> find_text_at(const std::vector<AnnotationItem>& items, const ViewMapping& view, PointF p,
                                        const TextMeasure& measure) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].tool == "text" && item_hit(items[i], view, p, measure)) return i;
  return std::nullopt;
}

}  // namespace qv
