#pragma once
// An HTTPS server on 127.0.0.1 for tests: a throw-away CA and a server certificate for 127.0.0.1 are made for
// every instance, and the CA is written to a PEM file that clients can be told to trust.
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace qv {

class TlsTestServer {
 public:
  // The CA certificate goes to `dir`/`ca_name`.
  explicit TlsTestServer(const std::filesystem::path& dir, const std::string& ca_name = "ca.pem");
  ~TlsTestServer();
  TlsTestServer(const TlsTestServer&) = delete;
  TlsTestServer& operator=(const TlsTestServer&) = delete;

  // Add handlers here before start().
  httplib::Server& routes() { return *_server; }
  // Binds a free port on 127.0.0.1 and serves on a thread of its own.
  void start();
  void stop();

  int port() const { return _port; }
  std::string base_url() const { return "https://127.0.0.1:" + std::to_string(_port); }
  const std::filesystem::path& ca_file() const { return _ca_file; }

 private:
  std::unique_ptr<httplib::SSLServer> _server;
  std::filesystem::path _ca_file;
  std::thread _thread;
  int _port = -1;
};

}  // namespace qv
