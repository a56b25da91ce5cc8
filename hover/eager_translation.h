#pragma once
// Eager translation of an interaction layer: all its lines in one batch on a thread of their own, each usable
// result handed to the layer on the UI thread as soon as its part of the batch is back, so most are ready before
// the pointer gets there.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hover/interact_layer.h"
#include "hover/overlay_line.h"
#include "translation/batch_progress.h"

namespace qv {

// One result per text ("" where nothing came back); `progress` hears the results so far.
using BatchFn = std::function<std::vector<std::string>(const std::vector<std::string>&, const BatchProgress&)>;

struct EagerTranslation {
  BatchFn batch;
  CleanFn clean;
  // Asked before the batch and whenever a part of it returns: a set cancel drops what has not been handed over.
  // Empty: nothing cancels.
  std::function<bool()> cancelled;
  // Runs once the layer is found worth translating, before the batch.
  std::function<void()> on_start;
  std::string tag;  // console tag of a failed batch, such as "[交互翻译]"
};

// A hover layer's: a pointer move or Esc (the cancel event) before or during the batch drops it.
EagerTranslation hover_layer_translation(BatchFn batch, CleanFn clean, const std::atomic<bool>& cancel);
// A range mark's: clears the cancel event when it starts and never looks at it again.
EagerTranslation range_mark_translation(BatchFn batch, CleanFn clean, std::function<void()> clear_cancel);

// On the calling thread.
void run_eager_translation(const std::shared_ptr<InteractLayer>& layer, const std::vector<std::string>& texts,
                           const EagerTranslation& how);
// The same on a detached thread.
void start_eager_translation(std::shared_ptr<InteractLayer> layer, std::vector<std::string> texts,
                             EagerTranslation how);

}  // namespace qv
