#pragma once
// Shared ownership for objects that never leave their thread (value cells,
// memo computations, effect bodies): a plain counter in the object instead
// of the atomic counts of std::shared_ptr, which would cost every read.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace orv_reactive {

class RcObject {
 public:
  RcObject() = default;
  RcObject(const RcObject&) = delete;
  RcObject& operator=(const RcObject&) = delete;
  virtual ~RcObject() = default;

  std::uint32_t ref_count() const { return refs_; }

 private:
  template <class>
  friend class Rc;
  mutable std::uint32_t refs_ = 0;
};

template <class T>
class Rc {
 public:
  Rc() = default;
  Rc(std::nullptr_t) {}
  // Takes a freshly created object.
  explicit Rc(T* object) : object_(object) { retain(); }
  Rc(const Rc& other) : object_(other.object_) { retain(); }
  Rc(Rc&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Rc(const Rc<U>& other) : object_(other.get()) {
    retain();
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Rc(Rc<U>&& other) noexcept : object_(other.release()) {}
  ~Rc() { reset(); }

  Rc& operator=(Rc other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  T* get() const { return object_; }
  T& operator*() const { return *object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  friend bool operator==(const Rc& a, const Rc& b) { return a.object_ == b.object_; }

  void reset() {
    if (T* object = std::exchange(object_, nullptr); object && --counter(object) == 0) delete object;
  }
  // Takes over a reference that `release` gave up.
  static Rc adopt(T* object) {
    Rc taken;
    taken.object_ = object;
    return taken;
  }
  // Gives up this reference without releasing it.
  T* release() { return std::exchange(object_, nullptr); }

 private:
  static std::uint32_t& counter(T* object) { return static_cast<const RcObject*>(object)->refs_; }
  void retain() {
    if (object_) ++counter(object_);
  }
  T* object_ = nullptr;
};

template <class T, class... Args>
Rc<T> make_rc(Args&&... args) {
  return Rc<T>(new T(std::forward<Args>(args)...));
}

}  // namespace orv_reactive
