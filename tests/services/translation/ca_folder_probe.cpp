// One HTTPS request from a mount namespace of its own, with FOLDER laid over the default certificate folder:
//   ca_folder_probe URL NAMED_BUNDLE FOLDER DEFAULT_FOLDER
// A process of its own, so that nothing of the test's threads is carried into it.
// Exit status: 0 the server was refused as untrusted, 1 it was trusted, 2 another failure, 77 no namespace.
#include <sched.h>
#include <sys/mount.h>

#include <chrono>
#include <cstdio>

#include "platform/http_client.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount(argv[3], argv[4], nullptr, MS_BIND, nullptr) != 0)
    return 77;
  const qv::HttpResponse r = qv::HttpClient(argv[2]).get(argv[1], {}, std::chrono::seconds(5));
  if (r.error == qv::HttpError::tls) return 0;
  std::fprintf(stderr, "ca_folder_probe: %s %s\n", qv::failure_kind(r).c_str(), r.message.c_str());
  return r.answered() ? 1 : 2;
}
