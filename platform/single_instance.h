#pragma once
// One running instance per user: a lock held for the whole run and released by the system when the process ends.
#include <string>

namespace qv::platform {

class SingleInstance {
 public:
  // `name` names the lock; false when another process already holds it.
  bool acquire(const std::string& name);
  ~SingleInstance();

 private:
  int fd_ = -1;
};

}  // namespace qv::platform
