#pragma once
// Per-element state the shim keeps beside the elements. Every table keyed by
// an element registers itself, and destroying an element erases it from all
// of them at once: element addresses are reused after free, so a table that
// kept an entry would hand its state to an unrelated element.

#include <functional>
#include <map>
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

// UI thread only, like the elements themselves.
template <class T>
class SideTable final : public SideTableBase {
 public:
  T& operator[](ElementKey element) { return entries_[element]; }
  T* find(ElementKey element) {
    auto found = entries_.find(element);
    return found == entries_.end() ? nullptr : &found->second;
  }
  void erase(ElementKey element) override { entries_.erase(element); }
  bool holds(ElementKey element) const override { return entries_.contains(element); }
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }
  const std::map<ElementKey, T>& entries() const { return entries_; }

 private:
  std::map<ElementKey, T> entries_;
};

}  // namespace orv_toolkit_xaml_sys::shim
