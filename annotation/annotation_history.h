#pragma once
// The annotations of one float in drawing order, and the items undo took away.
#include <optional>
#include <vector>

#include "annotation/annotation_item.h"

namespace qv {

class AnnotationHistory {
 public:
  const std::vector<AnnotationItem>& items() const { return items_; }
  const std::vector<AnnotationItem>& redo_stack() const { return redo_stack_; }
  // Moving an item and recolouring rewrite items in place; neither is recorded.
  std::vector<AnnotationItem>& items_for_update() { return items_; }

  // A newly created item: appended on top, and the redo stack is emptied.
  void add(AnnotationItem item);
  // An item that comes back as it was (a cancelled re-edit): appended, the redo stack kept.
  void restore(AnnotationItem item);
  // Takes an item out of the list (to re-edit it); none for an index outside it.
  std::optional<AnnotationItem> take(std::size_t index);
  void clear_redo() { redo_stack_.clear(); }
  // Removes the last item. A rectangle or ellipse takes along a numbered label and its arrow drawn just before it
  // (the arrow, then the text, go onto the redo stack after it). False when there was nothing to undo.
  bool undo();
  // Brings back one item from the top of the redo stack.
  bool redo();
  void clear();

 private:
  std::vector<AnnotationItem> items_;
  std::vector<AnnotationItem> redo_stack_;
};

}  // namespace qv
