#pragma once
// Intrusive reference counts with weak references. Elements live on the UI
// thread, so the counts are plain integers. A weak reference points at a
// small shared cell that the object clears when it dies, so a weak reference
// outliving its target reads null instead of freed memory.

#include <cstdint>
#include <utility>

namespace orv_ui {

class RefCounted;

struct WeakCell {
  RefCounted* target = nullptr;
  std::uint32_t weak_count = 0;
};

class RefCounted {
 public:
  RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  void retain() const { ++strong_; }
  void release() const {
    if (--strong_ == 0) delete this;
  }
  std::uint32_t ref_count() const { return strong_; }

  // The cell weak references share; created on first use.
  WeakCell* weak_cell() const {
    if (!cell_) cell_ = new WeakCell{const_cast<RefCounted*>(this), 0};
    return cell_;
  }

 protected:
  virtual ~RefCounted() {
    if (cell_) {
      cell_->target = nullptr;
      if (cell_->weak_count == 0) delete cell_;
    }
  }

 private:
  mutable std::uint32_t strong_ = 0;
  mutable WeakCell* cell_ = nullptr;
};

// A counted reference; null when empty.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  explicit Ref(T* ptr) : ptr_(ptr) {
    if (ptr_) ptr_->retain();
  }
  Ref(const Ref& other) : Ref(other.ptr_) {}
  Ref(Ref&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  template <class U>
  Ref(const Ref<U>& other) : Ref(other.get()) {}
  ~Ref() {
    if (ptr_) ptr_->release();
  }
  Ref& operator=(Ref other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.ptr_ == b.ptr_; }
  friend bool operator==(const Ref& a, const T* b) { return a.ptr_ == b; }

 private:
  T* ptr_ = nullptr;
};

// A reference that does not keep its target alive.
template <class T>
class Weak {
 public:
  Weak() = default;
  explicit Weak(const T* target) {
    if (target) {
      cell_ = target->weak_cell();
      ++cell_->weak_count;
    }
  }
  Weak(const Ref<T>& target) : Weak(target.get()) {}
  Weak(const Weak& other) : cell_(other.cell_) {
    if (cell_) ++cell_->weak_count;
  }
  Weak& operator=(Weak other) noexcept {
    std::swap(cell_, other.cell_);
    return *this;
  }
  ~Weak() {
    if (cell_ && --cell_->weak_count == 0 && cell_->target == nullptr) delete cell_;
  }

  // The target while it lives, else null.
  Ref<T> lock() const {
    if (!cell_ || !cell_->target) return {};
    return Ref<T>(static_cast<T*>(cell_->target));
  }
  bool expired() const { return !cell_ || !cell_->target; }

 private:
  WeakCell* cell_ = nullptr;
};

}  // namespace orv_ui
