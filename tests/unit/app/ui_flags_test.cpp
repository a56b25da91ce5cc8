#include "app/ui_flags.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

// Runs one drain and returns the flags in the order they were acted on.
std::vector<UiFlag> drained(UiFlags& flags) {
  std::vector<UiFlag> acted;
  flags.drain([&](UiFlag f) { acted.push_back(f); });
  return acted;
}

TEST(UiFlags, ThePumpActsInItsFixedOrderAndOncePerFlag) {
  struct Case {
    const char* name;
    std::vector<const char*> set;  // in the order other threads set them
    std::vector<UiFlag> acted;
  };
  const Case cases[] = {
      {"nothing set", {}, {}},
      {"all three, set backwards",
       {"hide_interact", "hide_overlay", "update_overlays"},
       {UiFlag::update_overlays, UiFlag::hide_overlay, UiFlag::hide_interact}},
      {"one set three times", {"hide_overlay", "hide_overlay", "hide_overlay"}, {UiFlag::hide_overlay}},
      {"repeats among others",
       {"hide_interact", "update_overlays", "hide_interact", "update_overlays"},
       {UiFlag::update_overlays, UiFlag::hide_interact}},
      {"unknown names set nothing", {"hide_everything", "show_recognizing", ""}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UiFlags flags;
    for (const char* name : c.set) flags.set(name);
    EXPECT_EQ(drained(flags), c.acted);
    EXPECT_TRUE(drained(flags).empty()) << "a drain takes every flag out";
  }
}

TEST(UiFlags, AFlagSetWhileThePumpActsWaitsForTheNextRun) {
  UiFlags flags;
  flags.set(UiFlag::hide_overlay);
  std::vector<UiFlag> acted;
  // The callback itself calls set, so drain must neither hold a lock that set needs nor look at
  // the flags again after taking them. Otherwise this would hang or act on update_overlays too
  // early.
  flags.drain([&](UiFlag f) {
    acted.push_back(f);
    flags.set(UiFlag::update_overlays);  // earlier in the order, but this run has already taken its flags
  });
  EXPECT_EQ(acted, std::vector<UiFlag>{UiFlag::hide_overlay});
  EXPECT_EQ(drained(flags), std::vector<UiFlag>{UiFlag::update_overlays});
}

}  // namespace
}  // namespace qv
