#pragma once
// Test support: reads the CLIPBOARD selection as another X client would, INCR transfers included. The owner may
// live in this process, so the caller's event loop keeps turning while the reader waits.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {

// The clipboard's content in `target` ("UTF8_STRING", "image/png", "TARGETS" as atom names joined by spaces);
// none when the owner refuses or does not answer within the time-out.
std::optional<std::string> read_clipboard(const std::string& target, const std::function<void()>& pump,
                                          int timeout_ms = 5000);

}  // namespace qv::test
