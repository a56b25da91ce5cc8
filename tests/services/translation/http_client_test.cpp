// The HTTPS client against a loopback server: verification, https only, no redirects, time-outs, threads, and
// connections kept open between requests.
#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>

#include "tls_test_server.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The client ports requests arrived from: one port per connection the server accepted.
class Connections {
 public:
  // Handlers run on the server's worker threads, possibly several at once, so the set is changed
  // only under the lock.
  void seen(const httplib::Request& req) {
    const std::lock_guard lock(_mutex);
    // A port already in the set is not added again: three requests over one kept connection count
    // as one, while a reconnect from a new port counts as another.
    _ports.insert(req.remote_port);
  }
  size_t count() const {
    const std::lock_guard lock(_mutex);
    return _ports.size();
  }

 private:
  // Mutable so that count(), which is const, can lock it too.
  mutable std::mutex _mutex;
  std::set<int> _ports;
};

// Gives each test its own TLS server and folder. The echo handlers count a hit and record the
// client port before they answer, so a test can tell from _hits whether a request arrived and from
// _connections how it travelled. The client is made in each test, with the server's CA file when
// it is to trust that server.
class Https : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time out of each other's folder.
    _dir = fs::temp_directory_path() / ("qv_https_" + std::to_string(::getpid()));
    fs::create_directories(_dir);
    _server = std::make_unique<TlsTestServer>(_dir);
    auto& routes = _server->routes();
    // Left to its default, the server closes a connection after five requests.
    routes.set_keep_alive_max_count(1000);
    // Answers with three parts: the content type, the decoded parameters and the raw body. A test
    // can thus check both what the server understood and what was really sent.
    routes.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      ++_hits;
      _connections.seen(req);
      std::string out = req.get_header_value("Content-Type") + "|";
      for (const auto& [k, v] : req.params) out += k + "=" + v + ";";
      res.set_content(out + "|" + req.body, "text/plain");
    });
    routes.Get("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      ++_hits;
      _connections.seen(req);
      std::string out;
      // The parameters come sorted by key, not in the order they were sent, and the expected
      // strings follow that order.
      for (const auto& [k, v] : req.params) out += k + "=" + v + ";";
      res.set_content(out, "text/plain");
    });
    // Counts a hit itself, and so does its target. A client that followed the redirect would leave
    // _hits at 2 instead of 1.
    routes.Get("/moved", [this](const httplib::Request&, httplib::Response& res) {
      ++_hits;
      res.set_redirect("/echo?followed=1");
    });
    routes.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      // Longer than the 300 ms limit of the time-out case and shorter than the 5 s used elsewhere,
      // so the caller's limit decides the outcome. This route counts no hit.
      std::this_thread::sleep_for(1500ms);
      res.set_content("late", "text/plain");
    });
    // ?bytes=N: a body of N bytes, with its length declared (&declared=1) or streamed in chunks.
    routes.Get("/sized", [](const httplib::Request& req, httplib::Response& res) {
      const size_t bytes = std::stoul(req.get_param_value("bytes"));
      if (req.has_param("declared")) return res.set_content(std::string(bytes, 'a'), "text/plain");
      res.set_chunked_content_provider("text/plain", [bytes](size_t offset, httplib::DataSink& sink) {
        // The last chunk is only the remainder: 1,048,577 bytes go out as 64 chunks of 16,384 and
        // one of a single byte.
        const std::string chunk(std::min<size_t>(16384, bytes - offset), 'a');
        // The write fails once the client has hung up, as it may when the cap is passed. Returning
        // false ends the stream instead of producing the rest.
        if (!sink.write(chunk.data(), chunk.size())) return false;
        if (offset + chunk.size() >= bytes) sink.done();
        return true;
      });
    });
    // The routes are all registered before the server starts to take requests.
    _server->start();
  }
  void TearDown() override {
    // The server goes first: its handlers use the members of this fixture, and its files lie in
    // the folder removed next.
    _server.reset();
    fs::remove_all(_dir);
  }
  std::string url(const std::string& path) const { return _server->base_url() + path; }

  fs::path _dir;
  std::unique_ptr<TlsTestServer> _server;
  // Atomic because handlers on server threads raise it while the test thread reads it.
  std::atomic<int> _hits{0};
  Connections _connections;
};

TEST_F(Https, SendsFormsJsonAndQueriesInUtf8) {
  const HttpClient client(_server->ca_file().string());
  // The value holds the characters that separate and encode form fields, besides Chinese text, so
  // it comes back whole only if the client escapes it. The empty vocabId must be sent as a field
  // too, not dropped.
  HttpResponse r = client.post_form(url("/echo"), {{"q", "保存 & = + 文件"}, {"vocabId", ""}}, 5s);
  ASSERT_TRUE(r.answered()) << r.message;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body.substr(0, r.body.find('|')), "application/x-www-form-urlencoded; charset=utf-8");
  EXPECT_NE(r.body.find("q=保存 & = + 文件;"), std::string::npos) << r.body;
  EXPECT_NE(r.body.find("vocabId=;"), std::string::npos) << r.body;

  r = client.post_json(url("/echo"), R"({"q":"\u4fdd"})", 5s);
  EXPECT_EQ(r.body, R"(application/json||{"q":"\u4fdd"})");

  r = client.get(url("/echo"), {{"q", "a b|c"}, {"langpair", "en|zh-CN"}}, 5s);
  // langpair stands before q because the server sorts by key.
  EXPECT_EQ(r.body, "langpair=en|zh-CN;q=a b|c;");
}

TEST_F(Https, FailuresAreToldApart) {
  // The separate file name gives this server a CA file beside the fixture's, which the trusting
  // client was not given.
  TlsTestServer other(_dir, "other-ca.pem");
  other.start();
  const std::string other_url = other.base_url() + "/echo";
  TlsTestServer closed(_dir, "closed-ca.pem");
  closed.start();
  const std::string closed_url = closed.base_url() + "/echo";
  // Started and stopped only to obtain a port on which nothing listens any more.
  closed.stop();

  const HttpClient trusting(_server->ca_file().string());
  // Made without a CA file, so it knows only the system's authorities and must refuse the test
  // server.
  const HttpClient system_bundle;
  // The client is held by reference, so the cases run through the same two clients and the
  // connections these keep open. The localhost case reaches the right server with a trusted CA and
  // fails on the name alone.
  const struct {
    const char* name;
    const HttpClient& client;
    std::string url;
    std::chrono::milliseconds timeout;
    HttpError error;
  } cases[] = {
      {"server of another CA", trusting, other_url, 5000ms, HttpError::tls},
      {"test CA unknown to the system bundle", system_bundle, url("/echo"), 5000ms, HttpError::tls},
      {"host name not in the certificate", trusting, "https://localhost:" + std::to_string(_server->port()) + "/echo",
       5000ms, HttpError::tls},
      {"plain http", trusting, "http://127.0.0.1:" + std::to_string(_server->port()) + "/echo", 5000ms,
       HttpError::invalid},
      {"no scheme", trusting, "127.0.0.1/echo", 5000ms, HttpError::invalid},
      {"closed port", trusting, closed_url, 5000ms, HttpError::connection},
      {"slow answer", trusting, url("/slow"), 300ms, HttpError::timeout},
  };
  for (const auto& c : cases) {
    // Good requests around each failure: a connection kept open to the same server must neither hide the failure
    // nor be spoilt by it.
    EXPECT_EQ(trusting.get(url("/echo"), {{"n", "before"}}, 5s).body, "n=before;") << c.name;
    const HttpResponse r = c.client.get(c.url, {}, c.timeout);
    EXPECT_EQ(r.error, c.error) << c.name << ": " << r.message;
    EXPECT_FALSE(r.message.empty()) << c.name;
    // A failure without an HTTP answer leaves the status at 0, so it can't be mistaken for a
    // server's reply.
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(trusting.get(url("/echo"), {{"n", "after"}}, 5s).body, "n=after;") << c.name;
  }
  // Seven cases with a good request before and after make 14. The slow handler does not count, and
  // the other failures end before any handler runs.
  EXPECT_EQ(_hits, 2 * static_cast<int>(std::size(cases))) << "only the good requests reached a handler";
  EXPECT_STREQ(http_error_name(HttpError::tls), "SSLError");
  EXPECT_STREQ(http_error_name(HttpError::timeout), "Timeout");
}

TEST_F(Https, BodiesAreCutOffAtTheCapWhetherOrNotTheirLengthIsDeclared) {
  const HttpClient client(_server->ca_file().string());
  const size_t cap = HttpClient::MAX_BODY_BYTES;
  for (const char* declared : {"", "&declared=1"}) {
    // The cap itself is still allowed, one byte more is not, and 20 MB is far beyond it. Both ways
    // of sending are tried with each size, since an undeclared length can only be noticed while
    // the body is being read.
    for (const size_t bytes : {cap, cap + 1, size_t{20} << 20}) {
      const std::string what = std::to_string(bytes) + declared;
      const HttpResponse r = client.get(url("/sized?bytes=" + std::to_string(bytes) + declared), {}, 5s);
      if (bytes <= cap) {
        ASSERT_TRUE(r.answered()) << what << ": " << r.message;
        EXPECT_EQ(r.body.size(), bytes) << what;
      } else {
        EXPECT_EQ(r.error, HttpError::too_large) << what << ": " << r.message;
        EXPECT_EQ(r.message, "answer larger than 1048576 bytes") << what;
        // An answer that is too large gives no partial body, so a caller can't take the first
        // megabyte for the whole.
        EXPECT_TRUE(r.body.empty()) << what;
      }
    }
  }
  EXPECT_STREQ(http_error_name(HttpError::too_large), "ResponseTooLarge");
}

TEST_F(Https, ACancelledRequestStopsWaiting) {
  const HttpClient client(_server->ca_file().string());
  std::atomic<bool> cancel{false};
  // Sets the flag after 100 ms, long before the answer at 1.5 s and the time-out at 5 s. Only the
  // cancel check can therefore end the request as cancelled.
  std::thread canceller([&] {
    std::this_thread::sleep_for(100ms);
    cancel = true;
  });
  const HttpResponse r = client.get(url("/slow"), {}, 5s, [&] { return cancel.load(); });
  // The thread must be joined before it goes out of scope, or its destructor would end the
  // program. It also refers to the local flag.
  canceller.join();
  EXPECT_EQ(r.error, HttpError::cancelled) << r.message;
  // The next request through the same client has no cancel check: the finished one's must not be asked.
  const HttpResponse next = client.get(url("/echo"), {{"n", "next"}}, 5s);
  EXPECT_EQ(next.body, "n=next;") << next.message;
  EXPECT_STREQ(http_error_name(HttpError::cancelled), "Cancelled");
}

TEST_F(Https, RedirectsAreNotFollowed) {
  const HttpResponse r = HttpClient(_server->ca_file().string()).get(url("/moved"), {}, 5s);
  ASSERT_TRUE(r.answered()) << r.message;
  // A redirect is an ordinary answer, so answered() is true and the caller sees the 302 itself.
  EXPECT_EQ(r.status, 302);
  EXPECT_EQ(_hits, 1);
}

TEST_F(Https, OneClientServesManyThreads) {
  const HttpClient client(_server->ca_file().string());
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      // Each thread sends its requests one after another, so it needs one connection at a time: 8
      // threads with 5 requests make the 40 good answers expected below.
      for (int i = 0; i < 5; ++i) {
        // The tag is unique to the request, so an answer delivered to the wrong thread would not
        // match.
        const std::string tag = std::to_string(t) + "-" + std::to_string(i);
        const HttpResponse r = client.get(url("/echo"), {{"n", tag}}, 5s);
        if (r.answered() && r.body == "n=" + tag + ";") ++good;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(good, 40);
  EXPECT_LE(_connections.count(), 8u) << "a connection per thread at most, kept for its next requests";
}

TEST_F(Https, SequentialRequestsTravelOverOneConnection) {
  const HttpClient client(_server->ca_file().string());
  for (const std::string n : {"1", "2", "3"}) {
    // n appears twice in the expected text: first as the parameter the server decoded, then as the
    // raw body.
    EXPECT_EQ(client.post_form(url("/echo"), {{"n", n}}, 5s).body,
              "application/x-www-form-urlencoded; charset=utf-8|n=" + n + ";|n=" + n);
    EXPECT_EQ(client.post_json(url("/echo"), n, 5s).body, "application/json||" + n);
    EXPECT_EQ(client.get(url("/echo"), {{"n", n}}, 5s).body, "n=" + n + ";");
  }
  // Three rounds of three requests. The method and the content type change from one to the next,
  // yet all nine must share a single connection.
  EXPECT_EQ(_hits, 9);
  EXPECT_EQ(_connections.count(), 1u);
}

TEST_F(Https, AConnectionTheServerClosedIsReplacedUnnoticed) {
  // Each case leaves one reason to close. The first allows one request per connection and has no
  // pause; the second allows 1000 but drops a connection after 1 s idle, and the pause of 1.5 s
  // outlasts that.
  const struct {
    const char* name;
    size_t requests_per_connection;
    time_t idle_seconds;
    std::chrono::milliseconds pause;
  } cases[] = {
      {"closes after every answer", 1, 5, 0ms},
      {"drops idle connections", 1000, 1, 1500ms},
  };
  for (const auto& c : cases) {
    TlsTestServer server(_dir, "closing-ca.pem");
    Connections connections;
    server.routes().set_keep_alive_max_count(c.requests_per_connection).set_keep_alive_timeout(c.idle_seconds);
    server.routes().Post("/echo", [&](const httplib::Request& req, httplib::Response& res) {
      connections.seen(req);
      res.set_content(req.body, "text/plain");
    });
    server.start();
    const HttpClient client(server.ca_file().string());
    for (const char* n : {"first", "second"}) {
      // The pause comes only before the second request, when the first connection is already idle.
      if (std::string(n) == "second") std::this_thread::sleep_for(c.pause);
      const HttpResponse r = client.post_form(server.base_url() + "/echo", {{"n", n}}, 5s);
      ASSERT_TRUE(r.answered()) << c.name << ", " << n << ": " << r.message;
      EXPECT_EQ(r.body, std::string("n=") + n) << c.name;
    }
    // Guards the test itself: with a single connection nothing would have been replaced, and the
    // good answers above would prove nothing.
    EXPECT_EQ(connections.count(), 2u) << c.name << ": the server did not close the first connection";
  }
}

}  // namespace
}  // namespace qv
