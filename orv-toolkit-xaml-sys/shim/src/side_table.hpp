#pragma once
// Per-element state the shim keeps beside the elements. Every table keyed by
// an element registers itself, and destroying an element's handle erases it
// from all of them at once.

#include "weak_table.hpp"

namespace orv_toolkit_xaml_sys::shim {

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

// The entries also watch their elements (see WeakTable): the shim makes many
// elements without handles (a toolbar's buttons, a navigation pane's items),
// and when one of those dies no handle erases it.
template <class T>
class SideTable final : public WeakTable<T>, public SideTableBase {
 public:
  void erase(ElementKey element) override { WeakTable<T>::erase(element); }
  bool holds(ElementKey element) const override { return WeakTable<T>::holds(element); }
};

}  // namespace orv_toolkit_xaml_sys::shim
