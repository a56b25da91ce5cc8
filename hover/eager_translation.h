#pragma once
// Eager translation of an interaction layer: all its lines in one batch on a thread of their own, each usable
// result handed to the layer on the UI thread, so most are ready before the pointer gets there.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hover/interact_layer.h"
#include "hover/overlay_line.h"

namespace qv {

struct EagerTranslation {
  std::function<std::vector<std::string>(const std::vector<std::string>&)> batch;
  CleanFn clean;
  // Asked before the batch and again when it returns: a set cancel drops everything. Empty: nothing cancels.
  std::function<bool()> cancelled;
  // Runs once the layer is found worth translating, before the batch.
  std::function<void()> on_start;
  std::string tag;  // console tag of a failed batch, such as "[交互翻译]"
};

// On the calling thread.
void run_eager_translation(const std::shared_ptr<InteractLayer>& layer, const std::vector<std::string>& texts,
                           const EagerTranslation& how);
// The same on a detached thread.
void start_eager_translation(std::shared_ptr<InteractLayer> layer, std::vector<std::string> texts,
                             EagerTranslation how);

}  // namespace qv
