#include "app/self_test.h"

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "settings/provisioning.h"
#include "common/exception_name.h"
#include "platform/app_dir.h"
#include "platform/http_client.h"
#include "platform/image.h"
#include "platform/ocr_engine.h"
#include "platform/screen_grabber.h"
#include "platform/text_render.h"
#include "translation/mymemory_client.h"
#include "translation/proxy_client.h"
#include "translation/text_util.h"

namespace qv {
namespace {

using json = nlohmann::ordered_json;
const std::string kRule50(50, '=');

// A failure named like the facility's own error kinds, so the console says what went wrong.
struct StepError : std::runtime_error {
  StepError(std::string kind, const std::string& message) : std::runtime_error(message), kind(std::move(kind)) {}
  std::string kind;
};

std::string type_name(const std::exception& e) {
  // The cast looks at the object's real type, so a StepError caught as std::exception still gives
  // its own kind.
  if (auto* step = dynamic_cast<const StepError*>(&e)) return step->kind;
  return exception_type_name(e);
}

// Runs one step inside its own guard; a failure prints "<tag> ❌ <error word><type>: <message>".
void guarded(const std::string& tag, const std::string& error_word, bool with_type, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    std::cout << tag << " ❌ " << error_word << (with_type ? type_name(e) + ": " : std::string())
              << text::one_line(e.what()) << std::endl;
  }
}

// A white RGB image with the text drawn in black at (5, 5), converted to the B, G, R order the engine takes.
cv::Mat drawn_text(const std::string& text, int width, int height) {
  const auto face = platform::find_font("DejaVu Sans");
  if (!face) throw StepError("FontError", "没有可用的字体");
  // cv::Mat takes rows before columns, so a width of 300 and a height of 40 make 40 rows of 300
  // pixels.
  Image img(cv::Mat(height, width, CV_8UC3, cv::Scalar(255, 255, 255)));
  platform::TextRenderer(*face, 16).draw(img, 5, 5, text, cv::Vec3b(0, 0, 0));
  return rgb_to_bgr(img);
}

std::shared_ptr<platform::OcrEngine> new_engine() {
  std::string error;
  auto engine = platform::create_ocr_engine(error);
  // Failure arrives as a null engine with the reason in error; throwing here spares the steps a
  // null check.
  if (!engine) throw StepError("OcrEngineError", error);
  return engine;
}

// The proxy's plain JSON request; the answer must be a JSON object.
json proxy_plain(const ProxyClient& proxy, const std::string& q) {
  const json body = {{"q", q}, {"from", "en"}, {"to", "zh-CHS"}, {"domain", "general"}};
  const HttpResponse r = proxy.post_plain(body.dump());
  if (!r.answered()) throw StepError(http_error_name(r.error), r.message);
  // The false argument makes parse() return a discarded value instead of throwing, so malformed
  // text and valid JSON of another type end in the same error. An object that reports a failure is
  // passed on for proxy_translation() to judge.
  json answer = json::parse(r.body, nullptr, false);
  if (answer.is_discarded() || !answer.is_object()) throw StepError("JSONDecodeError", "应答不是 JSON 对象");
  return answer;
}

// The first translation when the answer reports success, else none.
std::optional<std::string> proxy_translation(const json& answer) {
  const auto code = answer.find("errorCode");
  const auto list = answer.find("translation");
  // The end checks come before the dereferences they protect. The code is compared as a string, so
  // "0" is success while the number 0 is not; an empty translation list also gives none.
  if (code == answer.end() || *code != "0" || list == answer.end() || !list->is_array() || list->empty())
    return std::nullopt;
  // A first element that is not a string is shown as its JSON text, so [5] gives "5".
  return (*list)[0].is_string() ? (*list)[0].get<std::string>() : (*list)[0].dump();
}

// The engine's line text without the line break it ends in.
std::string first_text(const platform::OcrOutput& out) {
  // Needs at least one item; both callers check for that first. "Hello World\n" comes back as
  // "Hello World".
  std::string t = out.items[0].text;
  while (!t.empty() && (t.back() == '\n' || t.back() == ' ' || t.back() == '\r')) t.pop_back();
  return t;
}

// A service's answer as one line: what a server sends never reaches the terminal as control characters.
std::string dump(const json& j) { return text::one_line(j.dump(-1, ' ', false, json::error_handler_t::replace)); }

}  // namespace

void _startup_self_test() {
  std::cout << kRule50 << "\n[自检] Quorvantis 启动自检开始\n" << kRule50 << std::endl;
  std::cout << "[自检] 运行方式: 构建目录, 资源目录: " << platform::resource_dir().string() << std::endl;

  const Provisioning provisioning = load_provisioning();
  const auto http = std::make_shared<HttpClient>(provisioning.ca_bundle);
  const ProxyClient proxy(provisioning, http);

  std::cout << "[自检-1] CA证书包/SSL" << std::endl;
  guarded("[自检-1]", "CA证书异常: ", false, [&] {
    const std::string path = http->ca_bundle();
    const bool exists = !path.empty() && std::filesystem::is_regular_file(path);
    std::cout << "[自检-1] " << path << " 存在=" << (exists ? "True" : "False") << std::endl;
    if (!exists) std::cout << "[自检-1] ❌ CA证书文件不存在！HTTPS请求将失败！" << std::endl;
  });

  std::cout << "[自检-2] libcurl + ECS翻译代理" << std::endl;
  guarded("[自检-2]", "ECS代理异常: ", true, [&] {
    const json answer = proxy_plain(proxy, "hello");
    if (auto t = proxy_translation(answer))
      std::cout << "[自检-2] ✅ ECS代理: 'hello' → '" << text::one_line(*t) << "'" << std::endl;
    else std::cout << "[自检-2] ❌ ECS代理返回错误: " << dump(answer) << std::endl;
  });

  std::cout << "[自检-3] Tesseract" << std::endl;
  guarded("[自检-3]", "Tesseract异常: ", true, [&] {
    auto engine = new_engine();
    const auto out = engine->recognize(drawn_text("Hello World", 300, 40));
    if (!out.items.empty()) std::cout << "[自检-3] ✅ " << engine->name() << ": '" << first_text(out) << "'" << std::endl;
    else std::cout << "[自检-3] ❌ " << engine->name() << "返回空" << std::endl;
  });

  std::cout << "[自检-5] MyMemoryClient (MyMemory)" << std::endl;
  guarded("[自检-5]", "MyMemory异常: ", true, [&] {
    const MyMemoryClient client(http, provisioning.mymemory_url, MyMemoryClient::ENGLISH,
                                MyMemoryClient::CHINESE_SIMPLIFIED);
    const MyMemoryResult r = client.translate("hello");
    if (!r.ok()) throw StepError("MyMemoryError", r.error);
    if (r.text.find_first_not_of(" \t\r\n") != std::string::npos)
      std::cout << "[自检-5] ✅ MyMemory: '" << r.text << "'" << std::endl;
    else std::cout << "[自检-5] ❌ MyMemory返回空" << std::endl;
  });

  std::cout << "[自检-6] 完整管线: OCR→ECS翻译" << std::endl;
  guarded("[自检-6]", "管线异常: ", true, [&] {
    auto engine = new_engine();
    const auto out = engine->recognize(drawn_text("Artificial Intelligence", 400, 40));
    if (out.items.empty()) {
      std::cout << "[自检-6] ❌ OCR返回空" << std::endl;
      return;
    }
    const std::string text = first_text(out);
    const json answer = proxy_plain(proxy, text);
    if (auto t = proxy_translation(answer))
      std::cout << "[自检-6] ✅ 管线: '" << text << "' → '" << text::one_line(*t) << "'" << std::endl;
    else std::cout << "[自检-6] ❌ 翻译失败: " << dump(answer) << std::endl;
  });

  std::cout << "[自检-8] 屏幕捕获 (X11 XGetImage)" << std::endl;
  guarded("[自检-8]", "屏幕捕获异常: ", true, [&] {
    auto grabber = platform::open_screen_grabber();
    const Image shot = grabber->grab(grabber->virtual_screen());
    grabber->close();
    std::cout << "[自检-8] ✅ 屏幕捕获: " << shot.width() << "x" << shot.height() << std::endl;
  });

  std::cout << kRule50 << "\n[自检] 启动自检完成\n" << kRule50 << std::endl;
}

}  // namespace qv
