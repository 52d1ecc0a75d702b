#pragma once
// Per-element state the shim keeps beside the elements. Every table keyed by
// an element registers itself, and destroying an element erases it from all
// of them at once: element addresses are reused after free, so a table that
// kept an entry would hand its state to an unrelated element.

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "orv/ui/element.hpp"

namespace orv_toolkit_xaml_sys::shim {

using ElementKey = const orv_ui::Element*;

// Erases `element` from every side table.
void erase_from_side_tables(ElementKey element);
// How many side tables hold `element` (test support).
int side_tables_holding(ElementKey element);

class SideTableBase {
 public:
  SideTableBase();
  virtual ~SideTableBase();
  SideTableBase(const SideTableBase&) = delete;
  SideTableBase& operator=(const SideTableBase&) = delete;
  virtual void erase(ElementKey element) = 0;
  virtual bool holds(ElementKey element) const = 0;
};

// UI thread only, like the elements themselves. Each entry also watches its
// element: the shim makes many elements without handles (a toolbar's
// buttons, a navigation pane's items), and when one of those dies no handle
// erases it, so an entry whose element is gone reads as absent and gives way
// to the next element at that address.
template <class T>
class SideTable final : public SideTableBase {
 public:
  T& operator[](ElementKey element) {
    if (entries_.size() >= sweep_at_) sweep();
    auto found = entries_.find(element);
    if (found != entries_.end() && !found->second.owner.expired()) return found->second.value;
    // A new element, perhaps where a dead one left its entry.
    auto dead = found == entries_.end() ? Node{} : entries_.extract(found);
    return entries_.try_emplace(element, orv_ui::Weak<orv_ui::Element>(element)).first->second.value;
  }
  T* find(ElementKey element) {
    auto found = entries_.find(element);
    if (found == entries_.end()) return nullptr;
    if (found->second.owner.expired()) {
      auto dead = entries_.extract(found);
      return nullptr;
    }
    return &found->second.value;
  }
  void erase(ElementKey element) override {
    auto dead = entries_.extract(element);
  }
  bool holds(ElementKey element) const override {
    auto found = entries_.find(element);
    return found != entries_.end() && !found->second.owner.expired();
  }
  void clear() {
    auto dead = std::move(entries_);
    entries_.clear();
  }
  // Calls `visit(element, value)` for every entry whose element lives.
  template <class F>
  void for_each(F&& visit) const {
    for (const auto& [element, entry] : entries_)
      if (!entry.owner.expired()) visit(element, entry.value);
  }

 private:
  struct Entry {
    explicit Entry(orv_ui::Weak<orv_ui::Element> element) : owner(std::move(element)) {}
    orv_ui::Weak<orv_ui::Element> owner;
    T value{};
  };
  using Node = typename std::map<ElementKey, Entry>::node_type;

  // Drops the entries of elements that died unseen, once the table has
  // doubled since the last sweep, so that it stays the size of the living.
  void sweep() {
    std::vector<Node> dead;
    for (auto it = entries_.begin(); it != entries_.end();)
      if (it->second.owner.expired()) dead.push_back(entries_.extract(it++));
      else ++it;
    sweep_at_ = std::max<std::size_t>(kFirstSweep, 2 * entries_.size());
  }

  static constexpr std::size_t kFirstSweep = 64;
  std::map<ElementKey, Entry> entries_;
  std::size_t sweep_at_ = kFirstSweep;
};

}  // namespace orv_toolkit_xaml_sys::shim
