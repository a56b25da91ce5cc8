#pragma once
// Which annotation lies under a canvas point. Texts are measured by the caller (laid out on the canvas),
// everything else is plain geometry at the current zoom.
#include <functional>
#include <optional>
#include <vector>

#include "annotation/annotation_item.h"
#include "annotation/item_metrics.h"
#include "annotation/view_mapping.h"

namespace qv {

// The laid-out box of a text item drawn at canvas point `at` in `points`; none when it cannot be measured.
using TextMeasure = std::function<std::optional<Box>(const AnnotationItem& item, PointF at, int points)>;

// Distance from p to the segment a-b, its ends included.
double segment_distance(PointF p, PointF a, PointF b);
bool item_hit(const AnnotationItem& item, const ViewMapping& view, PointF p, const TextMeasure& measure);
// The topmost item under the point (tried from the last).
std::optional<std::size_t> find_item_at(const std::vector<AnnotationItem>& items, const ViewMapping& view, PointF p,
                                        const TextMeasure& measure);
// The first text item under the point (tried from the first).
std::optional<std::size_t> find_text_at(const std::vector<AnnotationItem>& items, const ViewMapping& view, PointF p,
                                        const TextMeasure& measure);

}  // namespace qv
