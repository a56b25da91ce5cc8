#pragma once
// Idle libcurl easy handles kept between requests. A handle keeps the connections it opened (and its DNS and TLS
// session caches), so a request made with a kept handle goes over a connection an earlier request left open, on
// whichever thread. Each handle serves one request at a time: libcurl forbids using a handle from two threads at
// once, and its shared connection cache is not safe across concurrent threads, so handles are lent, not shared.
#include <curl/curl.h>

#include <cstddef>
#include <mutex>
#include <vector>

namespace qv {

class EasyHandlePool {
 public:
  // At most `max_idle` handles are kept; handles beyond that, lent out at the same time, are closed on return.
  explicit EasyHandlePool(size_t max_idle) : _max_idle(max_idle) {}
  ~EasyHandlePool();
  EasyHandlePool(const EasyHandlePool&) = delete;
  EasyHandlePool& operator=(const EasyHandlePool&) = delete;

  // One handle for the length of a request; back to the pool, options cleared, when the lease ends.
  class Lease {
   public:
    Lease(EasyHandlePool& pool, CURL* curl) : _pool(pool), _curl(curl) {}
    ~Lease() {
      if (_curl) _pool.give_back(_curl);
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    CURL* get() const { return _curl; }
    explicit operator bool() const { return _curl != nullptr; }

   private:
    EasyHandlePool& _pool;
    CURL* _curl;
  };

  // The most recently returned handle (its connection is the likeliest to be open still), or a new one; a null
  // lease when libcurl cannot make one.
  Lease lend();

 private:
  void give_back(CURL* curl);

  std::mutex _mutex;
  std::vector<CURL*> _idle;
  const size_t _max_idle;
};

}  // namespace qv
