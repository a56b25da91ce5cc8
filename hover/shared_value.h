#pragma once
// A value several threads read and replace whole, so a reader never sees half of an update.
#include <mutex>
#include <utility>

namespace qv {

template <class T>
class SharedValue {
 public:
  SharedValue() = default;
  explicit SharedValue(T value) : _value(std::move(value)) {}

  T load() const {
    std::lock_guard lock(_mutex);
    return _value;
  }
  void store(T value) {
    std::lock_guard lock(_mutex);
    _value = std::move(value);
  }
  T exchange(T value) {
    std::lock_guard lock(_mutex);
    return std::exchange(_value, std::move(value));
  }

 private:
  mutable std::mutex _mutex;
  T _value{};
};

}  // namespace qv
