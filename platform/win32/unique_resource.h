// One owner for one system resource: closed when the owner goes, movable,
// not copyable. A traits type names the value, its "none" value and how to
// close it.
#pragma once

#include <utility>

namespace fetchora::win32 {

template <typename Traits>
class UniqueResource {
 public:
  using Value = typename Traits::Value;

  UniqueResource() = default;
  explicit UniqueResource(Value v) : value_(v) {}
  ~UniqueResource() { reset(); }
  UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
  UniqueResource& operator=(UniqueResource&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;

  Value get() const { return value_; }
  bool valid() const { return Traits::valid(value_); }
  explicit operator bool() const { return valid(); }

  Value release() { return std::exchange(value_, Traits::none()); }
  void reset(Value v = Traits::none()) {
    Value old = std::exchange(value_, v);
    if (Traits::valid(old)) Traits::close(old);
  }
  // For functions that hand the resource out through a pointer argument.
  Value* receive() {
    reset();
    return &value_;
  }

 private:
  Value value_ = Traits::none();
};

}  // namespace fetchora::win32
