#pragma once
// A boxed value of any type, recognised by its type alone. Node properties
// and property updates travel in it from pieces through the tree to the
// backend and its native renderers, which each read the types they know and
// pass the rest on.

#include <memory>
#include <type_traits>
#include <utility>

namespace orv {

class AnyValue {
 public:
  AnyValue() = default;

  template <class T, class D = std::decay_t<T>>
    requires(!std::is_same_v<D, AnyValue>)
  static AnyValue of(T&& value) {
    AnyValue boxed;
    boxed.box_ = std::make_unique<Holder<D>>(std::forward<T>(value));
    return boxed;
  }

  bool has_value() const { return box_ != nullptr; }

  template <class T>
  bool is() const {
    return box_ && box_->tag() == tag_of<T>();
  }
  template <class T>
  T* get_if() {
    return is<T>() ? &static_cast<Holder<T>*>(box_.get())->value : nullptr;
  }
  template <class T>
  const T* get_if() const {
    return is<T>() ? &static_cast<const Holder<T>*>(box_.get())->value : nullptr;
  }

 private:
  // One distinct address per type: comparing tags is one pointer compare.
  template <class T>
  static const void* tag_of() {
    static const char tag = 0;
    return &tag;
  }

  struct Base {
    virtual ~Base() = default;
    virtual const void* tag() const = 0;
  };
  template <class T>
  struct Holder final : Base {
    template <class U>
    explicit Holder(U&& v) : value(std::forward<U>(v)) {}
    const void* tag() const override { return tag_of<T>(); }
    T value;
  };

  std::unique_ptr<Base> box_;
};

}  // namespace orv
