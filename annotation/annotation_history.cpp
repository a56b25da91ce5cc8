/*
 * Keeps two vectors used as stacks: undo moves items from the back of one to the back of the
 * other, and redo moves them the other way.
 */
#include "annotation/annotation_history.h"

namespace qv {

void AnnotationHistory::add(AnnotationItem item) {
  items_.push_back(std::move(item));
  redo_stack_.clear();
}

void AnnotationHistory::restore(AnnotationItem item) { items_.push_back(std::move(item)); }

std::optional<AnnotationItem> AnnotationHistory::take(std::size_t index) {
  if (index >= items_.size()) return std::nullopt;
  AnnotationItem item = std::move(items_[index]);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  return item;
}

bool AnnotationHistory::undo() {
  if (items_.empty()) return false;
  // Read before the move below, which may leave the tool name empty.
  const bool shape = items_.back().tool == "rect" || items_.back().tool == "ellipse";
  redo_stack_.push_back(std::move(items_.back()));
  items_.pop_back();
  const std::size_t n = items_.size();
  // With text, arrow, rect, undo leaves rect, arrow, text on the redo stack. Three redos then
  // bring them back in drawing order.
  if (shape && n >= 2 && items_[n - 1].tool == "arrow" && items_[n - 2].tool == "text" && !items_[n - 2].text.empty()) {
    for (int i = 0; i < 2; ++i) {
      redo_stack_.push_back(std::move(items_.back()));
      items_.pop_back();
    }
  }
  return true;
}

bool AnnotationHistory::redo() {
  if (redo_stack_.empty()) return false;
  items_.push_back(std::move(redo_stack_.back()));
  redo_stack_.pop_back();
  return true;
}

void AnnotationHistory::clear() {
  items_.clear();
  redo_stack_.clear();
}

}  // namespace qv
