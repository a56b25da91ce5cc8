// Hotkey strings from the settings file: matching key presses against any configured text, and the float tool
// keys' event sequences, never throw.
#include <string>

#include "app/hotkeys.h"
#include "fuzz/fuzz_support.h"
#include "screenshot/float_texts.h"
#include "settings/config.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qv::fuzz::quiet_console();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(qv::fuzz::as_text(data, size));
  qv::Config config(qv::fuzz::scratch() / "unused.json");
  config.set(qv::cfg::HOTKEY_TOGGLE, text);
  config.set(qv::cfg::HOTKEY_SELECT, text);
  qv::HotkeyMatcher matcher(config);
  for (const char* ch : {"1", "a", ""}) {
    qv::HookKey key;
    key.character = ch;
    key.special = *ch ? "" : "f9";
    key.alt_down = true;
    (void)matcher.on_press(key);
    matcher.on_release(key);
  }
  (void)qv::tool_key_sequences(text);
  (void)qv::tool_key_sequences(qv::tool_key_name(text));
  return 0;
}
