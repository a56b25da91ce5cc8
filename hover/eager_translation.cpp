/*
 * Translates a batch of texts and posts the cleaned lines to a layer, normally on a detached
 * thread. Two factories set the log tag and either a cancel check or a start step. Results can
 * come early through a callback or at the end as the return value; both pass through the same
 * step, which posts each line once.
 */
#include "hover/eager_translation.h"

#include <exception>
#include <iostream>
#include <thread>

namespace qv {

EagerTranslation hover_layer_translation(BatchFn batch, CleanFn clean, const std::atomic<bool>& cancel) {
  // The flag is captured by reference, so it must outlive the thread that runs the translation.
  return {std::move(batch), std::move(clean), [&cancel] { return cancel.load(); }, {}, "[交互翻译]"};
}

EagerTranslation range_mark_translation(BatchFn batch, CleanFn clean, std::function<void()> clear_cancel) {
  return {std::move(batch), std::move(clean), {}, std::move(clear_cancel), "[范围标记]"};
}

void run_eager_translation(const std::shared_ptr<InteractLayer>& layer, const std::vector<std::string>& texts,
                           const EagerTranslation& how) {
  if (!layer->visible() || texts.empty()) return;
  if (how.cancelled && how.cancelled()) return;
  if (how.on_start) how.on_start();
  // A batch already sent is not interrupted; a cancel meanwhile only drops what it still brings.
  std::vector<bool> handed(texts.size(), false);
  const auto hand_over = [&](const std::vector<std::string>& results) {
    if (how.cancelled && how.cancelled()) return;
    for (const auto& t : cleaned_translations(results, texts.size(), how.clean)) {
      if (handed[t.index]) continue;
      handed[t.index] = true;
      layer->post_line_translated(t.index, t.text);
    }
  };
  // An exception leaving the detached thread would end the program; lines posted before it stay
  // posted.
  try {
    hand_over(how.batch(texts, hand_over));
  } catch (const std::exception& e) {
    std::cout << how.tag << " 批量翻译异常: " << e.what() << std::endl;
  }
}

void start_eager_translation(std::shared_ptr<InteractLayer> layer, std::vector<std::string> texts,
                             EagerTranslation how) {
  // The thread owns its texts and shares ownership of the layer, so both last until the run ends.
  std::thread([layer = std::move(layer), texts = std::move(texts), how = std::move(how)] {
    run_eager_translation(layer, texts, how);
  }).detach();
}

}  // namespace qv
