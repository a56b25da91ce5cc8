#pragma once
// Benchmark scenes of kinds that real applications show: single large words, camel-case names and code tokens,
// a popup menu, a man page with doubled spaces, numbered lines and check boxes beside labels.
#include <vector>

#include "scenes.h"

namespace qv::test {

std::vector<BenchGroup> screen_kind_groups();

// How many more items than labels the scene's rows received: a label or line cut into pieces counts once per
// extra piece. The text of such a row still reads the same, so the character error rate cannot see it.
size_t extra_pieces(const Scene& scene, const std::vector<OcrLine>& lines);

// Check boxes, radio buttons and a text cursor, each beside its label; only the labels are expected back.
Scene check_boxes();
// Numbered editor lines, "Line N: ...".
Scene numbered_lines();

}  // namespace qv::test
