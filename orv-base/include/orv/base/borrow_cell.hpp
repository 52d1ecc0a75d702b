#pragma once
// A value with a shared/exclusive borrow counter. Borrows are RAII guards, so
// a fault thrown while a borrow is held releases it on unwind. A conflicting
// borrow is a programming error and throws orv::Panic with the caller's text;
// the try_ forms answer "not free" instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "orv/base/panic.hpp"

namespace orv {

template <class T>
class BorrowCell {
 public:
  class Ref {
   public:
    Ref(Ref&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref& operator=(Ref&&) = delete;
    ~Ref() {
      if (cell_) --cell_->state_;
    }
    const T& operator*() const { return cell_->value_; }
    const T* operator->() const { return &cell_->value_; }

   private:
    friend class BorrowCell;
    explicit Ref(const BorrowCell* cell) : cell_(cell) { ++cell_->state_; }
    const BorrowCell* cell_;
  };

  class RefMut {
   public:
    RefMut(RefMut&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
    RefMut(const RefMut&) = delete;
    RefMut& operator=(const RefMut&) = delete;
    RefMut& operator=(RefMut&&) = delete;
    ~RefMut() {
      if (cell_) cell_->state_ = 0;
    }
    T& operator*() const { return cell_->value_; }
    T* operator->() const { return &cell_->value_; }

   private:
    friend class BorrowCell;
    explicit RefMut(BorrowCell* cell) : cell_(cell) { cell_->state_ = -1; }
    BorrowCell* cell_;
  };

  BorrowCell() = default;
  explicit BorrowCell(T value) : value_(std::move(value)) {}
  BorrowCell(const BorrowCell&) = delete;
  BorrowCell& operator=(const BorrowCell&) = delete;

  // Shared borrow; faults with `fault` while exclusively borrowed.
  Ref borrow(std::string_view fault = "already mutably borrowed") const {
    if (state_ < 0) panic(std::string(fault));
    return Ref(this);
  }
  // Exclusive borrow; faults with `fault` while any borrow is held.
  RefMut borrow_mut(std::string_view fault = "already borrowed") {
    if (state_ != 0) panic(std::string(fault));
    return RefMut(this);
  }

  std::optional<Ref> try_borrow() const {
    if (state_ < 0) return std::nullopt;
    return Ref(this);
  }
  std::optional<RefMut> try_borrow_mut() {
    if (state_ != 0) return std::nullopt;
    return RefMut(this);
  }

  bool is_borrowed() const { return state_ != 0; }
  bool is_borrowed_mut() const { return state_ < 0; }
  // Readers currently holding a shared borrow; -1 while exclusively borrowed.
  std::int64_t borrow_state() const { return state_; }

 private:
  T value_{};
  mutable std::int64_t state_ = 0;
};

}  // namespace orv
