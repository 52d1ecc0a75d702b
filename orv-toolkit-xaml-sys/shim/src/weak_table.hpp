#pragma once
// State kept beside elements, keyed by their address. Element addresses are
// reused after free, so each entry watches its element: an entry whose
// element is gone reads as absent and gives way to the next element at that
// address.

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "orv/ui/element.hpp"

namespace orv_toolkit_xaml_sys::shim {

using ElementKey = const orv_ui::Element*;

// UI thread only, like the elements themselves. A value is destroyed only
// after its entry has left the table, so its destructor may use the table.
template <class T>
class WeakTable {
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
  void erase(ElementKey element) {
    auto dead = entries_.extract(element);
  }
  bool holds(ElementKey element) const {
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
  // Entries, the dead ones not swept yet included.
  std::size_t size() const { return entries_.size(); }

  // Drops the entries of elements that died unseen. It also runs by itself
  // once the table has doubled since the last sweep, so that the table stays
  // the size of the living.
  void sweep() {
    std::vector<Node> dead;
    for (auto it = entries_.begin(); it != entries_.end();)
      if (it->second.owner.expired()) dead.push_back(entries_.extract(it++));
      else ++it;
    sweep_at_ = std::max<std::size_t>(kFirstSweep, 2 * entries_.size());
  }

 private:
  struct Entry {
    explicit Entry(orv_ui::Weak<orv_ui::Element> element) : owner(std::move(element)) {}
    orv_ui::Weak<orv_ui::Element> owner;
    T value{};
  };
  using Node = typename std::map<ElementKey, Entry>::node_type;

  static constexpr std::size_t kFirstSweep = 64;
  std::map<ElementKey, Entry> entries_;
  std::size_t sweep_at_ = kFirstSweep;
};

}  // namespace orv_toolkit_xaml_sys::shim
