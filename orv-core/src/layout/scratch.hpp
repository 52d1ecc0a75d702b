#pragma once
// Working lists for one layout call, taken from a stack of vectors this
// thread keeps and handed back, still holding their memory, when the call
// returns. A pass measures every node on the way down, and allocating each
// call's lists afresh cost as much as the measuring itself.
//
// Calls nest (a measure measures its children while its own lists are in
// use), so every Scratch takes a vector of its own: the next one up the
// stack. Scratches live on the call stack only, never copied or moved, so
// they always go back in the reverse order they were taken.

#include <cassert>
#include <cstddef>
#include <memory>
#include <vector>

namespace orv_core::layout::detail {

template <class T>
class Scratch {
 public:
  Scratch() {
    Stack& s = stack();
    if (s.taken == s.lists.size()) s.lists.push_back(std::make_unique<std::vector<T>>());
    list_ = s.lists[s.taken++].get();
  }
  ~Scratch() {
    Stack& s = stack();
    assert(s.taken > 0 && s.lists[s.taken - 1].get() == list_);
    // One unusually long list does not stay with the thread.
    if (list_->capacity() > kKeptCapacity) *list_ = {};
    else list_->clear();
    --s.taken;
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::vector<T>& operator*() const { return *list_; }
  std::vector<T>* operator->() const { return list_; }

 private:
  static constexpr std::size_t kKeptCapacity = 4096;

  struct Stack {
    std::vector<std::unique_ptr<std::vector<T>>> lists;
    std::size_t taken = 0;
  };
  static Stack& stack() {
    thread_local Stack s;
    return s;
  }

  std::vector<T>* list_;
};

}  // namespace orv_core::layout::detail
