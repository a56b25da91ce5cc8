#pragma once
// Benchmark scenes of kinds that real applications show: single large words, camel-case names and code tokens,
// a popup menu, a man page with doubled spaces, numbered lines and check boxes beside labels.
#include <vector>

#include "scenes.h"

namespace qv::test {

std::vector<BenchGroup> screen_kind_groups();

// Check boxes, radio buttons and a text cursor, each beside its label; only the labels are expected back.
Scene check_boxes();
// Numbered editor lines, "Line N: ...".
Scene numbered_lines();

}  // namespace qv::test
