#pragma once
// The OCR step: the engine's items on an RGB image, filtered to English text, spaces restored, sparse lines split.
#include <vector>

#include "platform/image.h"
#include "platform/ocr_engine.h"
#include "recognition/layout_settings.h"
#include "recognition/ocr_line.h"

namespace qv {

// More than three in ten of its characters (spaces included) are CJK ideographs: an item the step leaves out,
// since it translates English.
bool is_mostly_chinese(const std::string& text);

// The engine items that are confident (at least 0.3) and not mostly Chinese, as axis-aligned lines with restored
// spaces and mended letter confusions ("Leam" is "Learn"). Malformed items (not four corners, a corner that is not
// a finite number) are skipped; a confidence that is not a number counts as 0. Items without letters stay: they
// may be part of a line ("Line 1: ...").
std::vector<OcrLine> filter_ocr_items(const std::vector<platform::OcrItem>& items);

// The lines of at least 2 characters of which at least a fifth are ASCII letters.
std::vector<OcrLine> drop_letterless_lines(std::vector<OcrLine> lines);

// The kept items (their number in `kept`), split into sparse lines, then the lines with letters: a number joins
// its line before it could be dropped on its own.
std::vector<OcrLine> layout_ocr_items(const std::vector<platform::OcrItem>& items, const LayoutSettings& settings,
                                      size_t& kept);

// Sum of the engine's stage durations; entries that are not finite numbers are left out.
double total_seconds(const std::vector<double>& timings);

// Runs `engine` (none: no text) on `region_img` and returns its kept items after the sparse-line split. Never
// throws: a failure prints one console line and yields an empty list.
std::vector<OcrLine> ocr_with_engine(platform::OcrEngine* engine, const Image& region_img,
                                     const LayoutSettings& settings);

}  // namespace qv
