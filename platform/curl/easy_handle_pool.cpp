#include "platform/curl/easy_handle_pool.h"

namespace qv {

EasyHandlePool::~EasyHandlePool() {
  for (CURL* curl : _idle) curl_easy_cleanup(curl);
}

EasyHandlePool::Lease EasyHandlePool::lend() {
  {
    const std::lock_guard lock(_mutex);
    if (!_idle.empty()) {
      CURL* curl = _idle.back();
      _idle.pop_back();
      return Lease(*this, curl);
    }
  }
  return Lease(*this, curl_easy_init());
}

void EasyHandlePool::give_back(CURL* curl) {
  // The finished request's options point at its own buffers and callbacks; the reset drops them and keeps the
  // open connections and caches.
  curl_easy_reset(curl);
  {
    const std::lock_guard lock(_mutex);
    if (_idle.size() < _max_idle) return _idle.push_back(curl);
  }
  curl_easy_cleanup(curl);
}

}  // namespace qv
