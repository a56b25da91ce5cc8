// Undo, redo and clear of a float's annotations, and the numbers of the numbered call-outs.
#include <gtest/gtest.h>

#include "annotation/annotation_history.h"
#include "annotation/auto_sequence.h"

namespace qv {
namespace {

// The string is the one thing that varies here, so two text items in a case differ only in their
// label.
AnnotationItem text(const std::string& t) { return AnnotationItem("text", {{0, 0}}, "#FF0000", 14, {}, t, 14); }
AnnotationItem shape(const std::string& tool) { return AnnotationItem(tool, {{0, 0}, {10, 10}}); }

// Reduces each item to "tool" or "tool:text", which keeps the comparisons free of points and
// colours. An empty text adds no colon, so text("") shows up as plain "text".
std::vector<std::string> kinds(const std::vector<AnnotationItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.tool + (i.text.empty() ? "" : ":" + i.text));
  return out;
}

TEST(AnnotationHistory, AShapeTakesAlongTheNumberedLabelDrawnJustBeforeIt) {
  AnnotationHistory h;
  h.add(text("①"));
  h.add(shape("arrow"));
  h.add(shape("rect"));
  // This single call has to remove all three items, because the label, the arrow and the rect
  // count as one group.
  ASSERT_TRUE(h.undo());
  EXPECT_TRUE(h.items().empty());
  // Undo works on the group, but redo hands the items back one per call. Recording the last item
  // after each successful redo gives three entries in drawing order; a redo of the whole group at
  // once would leave just "rect".
  std::vector<std::string> back;
  while (h.redo()) back.push_back(kinds(h.items()).back());
  EXPECT_EQ(back, (std::vector<std::string>{"text:①", "arrow", "rect"}));
}

TEST(AnnotationHistory, GroupRuleNeedsExactlyALabelAndItsArrowBeforeAShape) {
  // A group needs a non-empty text, then an arrow, then a rect or ellipse, in that order and at
  // the end of the list. A closing line does not form one, and an item drawn before the label
  // stays, as the leading "line" shows.
  const struct {
    std::vector<AnnotationItem> items;
    std::vector<std::string> after_one_undo;
  } cases[] = {
      {{shape("rect"), shape("arrow"), text("①")}, {"rect", "arrow"}},  // a call-out: the text goes first
      {{text("①"), shape("arrow"), shape("ellipse")}, {}},
      {{shape("line"), text("①"), shape("arrow"), shape("rect")}, {"line"}},
      {{text(""), shape("arrow"), shape("rect")}, {"text", "arrow"}},
      {{shape("arrow"), text("①"), shape("rect")}, {"arrow", "text:①"}},
      {{text("①"), shape("arrow"), shape("line")}, {"text:①", "arrow"}},
      {{shape("arrow"), shape("rect")}, {"arrow"}},
  };
  for (const auto& c : cases) {
    AnnotationHistory h;
    // The group is found from the items themselves, so it also forms when they arrive through
    // restore instead of add.
    for (const auto& i : c.items) h.restore(i);
    h.undo();
    EXPECT_EQ(kinds(h.items()), c.after_one_undo);
  }
}

TEST(AnnotationHistory, NewItemsEmptyTheRedoStackButRestoredOnesKeepIt) {
  AnnotationHistory h;
  h.add(shape("rect"));
  h.add(shape("line"));
  h.undo();
  // The undone line must survive this call: putting back an edited text is not a new drawing step,
  // so the line can still be redone.
  h.restore(text("edited"));
  EXPECT_EQ(h.redo_stack().size(), 1u);
  h.add(shape("ellipse"));
  EXPECT_TRUE(h.redo_stack().empty());
  EXPECT_FALSE(h.redo());

  // The items are now rect, the edited text and ellipse. Index 1 takes the text out and closes the
  // gap, which makes index 2 out of range for the later call, and that one yields an empty result.
  const auto taken = h.take(1);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->text, "edited");
  EXPECT_EQ(kinds(h.items()), (std::vector<std::string>{"rect", "ellipse"}));
  EXPECT_FALSE(h.take(2));

  h.clear();
  EXPECT_FALSE(h.undo()) << "clearing cannot be undone";
  EXPECT_FALSE(h.redo());
}

TEST(AutoSequence, CircledLabels) {
  // Unicode keeps the circled numbers in three separate runs, 1 to 20, 21 to 35 and 36 to 50, so
  // the cases sit on both sides of each break. From 51 on there is no such character and the plain
  // digits are used.
  const std::pair<int, const char*> cases[] = {{1, "①"},  {2, "②"},  {20, "⑳"}, {21, "㉑"},
                                               {35, "㉟"}, {36, "㊱"}, {50, "㊿"}, {51, "51"}};
  for (const auto& [n, label] : cases) EXPECT_EQ(_seq_to_circled(n), label) << n;
}

TEST(AutoSequence, NextNumberComesFromTheFirstCircledNumberOfEachText) {
  // Only items of the tool "text" take part: the arrow that carries "⑦" leaves the next number at
  // 1. An empty list also starts at 1.
  const struct {
    std::vector<AnnotationItem> items;
    int next;
  } cases[] = {
      {{}, 1},
      {{text("①"), text("②"), text("③")}, 4},
      {{text("①"), text("③")}, 4},                    // gaps are not filled
      {{text("  see ③ here")}, 4},                    // typed texts count
      {{text("⑤ then ⑨")}, 6},                        // only the first circled number
      {{text("⓪ then ⑨")}, 1},                        // a first circled character without a value
      {{text("plain"), shape("rect"), text("")}, 1},  //
      {{AnnotationItem("arrow", {{0, 0}}, "#FF0000", 2, {}, "⑦")}, 1},
      {{text("⑳")}, 21},
      {{text("㉑")}, 22},
      {{text("㊿ x")}, 51},
  };
  for (const auto& c : cases) EXPECT_EQ(_get_next_auto_seq(c.items), c.next) << kinds(c.items).size();
}

}  // namespace
}  // namespace qv
