#include "platform/curl/easy_handle_pool.h"

namespace qv {

EasyHandlePool::~EasyHandlePool() {
  for (const Pair& pair : _idle) close(pair);
}

EasyHandlePool::Lease EasyHandlePool::lend() {
  {
    const std::lock_guard lock(_mutex);
    if (!_idle.empty()) {
      const Pair pair = _idle.back();
      _idle.pop_back();
      return Lease(*this, pair);
    }
  }
  Pair pair{curl_easy_init(), curl_multi_init(), new Sockets};
  if (pair.easy && pair.multi) return Lease(*this, pair);
  close(pair);
  return Lease(*this, {});
}

void EasyHandlePool::give_back(Pair pair) {
  // The finished request's options point at its own buffers and callbacks; the reset drops them and keeps the
  // caches. The easy handle is no longer in its multi handle, which keeps the open connections.
  curl_easy_reset(pair.easy);
  {
    const std::lock_guard lock(_mutex);
    if (_idle.size() < _max_idle) return _idle.push_back(pair);
  }
  close(pair);
}

void EasyHandlePool::close(Pair pair) {
  if (pair.multi) curl_multi_cleanup(pair.multi);
  if (pair.easy) curl_easy_cleanup(pair.easy);
  delete pair.sockets;
}

}  // namespace qv
