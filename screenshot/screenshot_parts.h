#pragma once
// What the screenshot translator and its range mark are built with.
#include <functional>
#include <memory>
#include <string>

#include "settings/config.h"
#include "platform/window_system.h"
#include "recognition/recognizer.h"
#include "screenshot/float_annotations.h"
#include "screenshot/screenshot_host.h"
#include "tk/interp.h"
#include "translation/line_translator.h"

namespace qv {

// The recognizer and the line translator must outlive every worker: the application keeps them for the run.
struct ScreenshotParts {
  std::shared_ptr<tk::Interp> root;
  Config& config;
  platform::WindowSystem& window_system;
  const Recognizer& recognizer;
  const LineTranslator& translator;
  std::function<std::string(const std::string&)> clean_fn;
  ScreenshotHost& host;
  AnnotationBinding annotations{};  // none: floats without annotation engines
};

}  // namespace qv
