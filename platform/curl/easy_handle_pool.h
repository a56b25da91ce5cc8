#pragma once
// Idle libcurl easy handles kept between requests, each with the multi handle it runs in. The multi handle keeps
// the connections its requests opened, so a request made with a kept pair goes over a connection an earlier request
// left open, on whichever thread. Each pair serves one request at a time: libcurl forbids using a handle from two
// threads at once, and a connection cache is not safe across concurrent threads, so pairs are lent, not shared.
#include <curl/curl.h>

#include <cstddef>
#include <mutex>
#include <set>
#include <vector>

namespace qv {

class EasyHandlePool {
 public:
  // At most `max_idle` handles are kept; handles beyond that, lent out at the same time, are closed on return.
  explicit EasyHandlePool(size_t max_idle) : _max_idle(max_idle) {}
  ~EasyHandlePool();
  EasyHandlePool(const EasyHandlePool&) = delete;
  EasyHandlePool& operator=(const EasyHandlePool&) = delete;

  // The sockets of a pair's connections. libcurl opens and closes them through the pair's callbacks, so a request
  // can look at a kept connection before anything is sent on it.
  struct Sockets {
    std::set<curl_socket_t> open;
    unsigned long opened = 0;  // sockets opened so far
  };
  struct Pair {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    Sockets* sockets = nullptr;  // lives as long as the multi handle's connections
  };

  // One handle for the length of a request; back to the pool, options cleared, when the lease ends.
  class Lease {
   public:
    Lease(EasyHandlePool& pool, Pair pair) : _pool(pool), _pair(pair) {}
    ~Lease() {
      if (*this) _pool.give_back(_pair);
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    CURL* get() const { return _pair.easy; }
    CURLM* multi() const { return _pair.multi; }
    Sockets& sockets() const { return *_pair.sockets; }
    explicit operator bool() const { return _pair.easy && _pair.multi && _pair.sockets; }

   private:
    EasyHandlePool& _pool;
    Pair _pair;
  };

  // The most recently returned handle (its connection is the likeliest to be open still), or a new one; a null
  // lease when libcurl cannot make one.
  Lease lend();

 private:
  void give_back(Pair pair);
  static void close(Pair pair);

  std::mutex _mutex;
  std::vector<Pair> _idle;
  const size_t _max_idle;
};

}  // namespace qv
